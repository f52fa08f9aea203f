#pragma once

// Shared by the reports' widget tests: the small report data base with a month of stored
// transactions, the page set up over it, and reading the legend.

#include "GuiTestSupport.h"
#include "ReportFixture.h"
#include "ScreenshotFolder.h"
#include "Settingsstorage.h"
#include "UnitReportFilters.h"
#include "UnitReportsView.h"

#include <QDir>
#include <QListWidget>

#include <string>
#include <vector>

namespace reportstest {

// The tool bar's stored choices of an earlier test must not reach the next one.
inline void ForgetReportChoices() {
    Settings::CSettingsStorage* settings = GetSettings();
    for (const auto& [key, value] :
         {std::pair{"ReportType", 1}, {"Group", 0}, {"GraphBy", 0}, {"ChartTrend", 0}, {"ChartSummary", 0}})
        settings->WriteInteger("ReportFilters", key, value);
    settings->WriteInteger("Accounts", "ShowHiddenAccounts", 0);
}

// May 2024: groceries (Fruit) 30 and lunch (Food) 20 from Cash, pay 500 into Bank, 100 euros from
// Cash to 190 dollars on Card (a loss of 5); June: bread (Groceries) 8.
class StoredMonth : public ReportData {
public:
    StoredMonth() {
        ForgetReportChoices();
        Store(Made(Ymd(2024, 5, 10), cash, 30, 0, 0, 0, fruit, u"Groceries"));
        Store(Made(Ymd(2024, 5, 11), 0, 0, bank, 500, 0, salary, u"Salary"));
        Store(Made(Ymd(2024, 5, 12), cash, 20, 0, 0, 0, food, u"Lunch"));
        Store(Made(Ymd(2024, 5, 13), cash, 100, card, 190, 0, 0, u"To card"));
        Store(Made(Ymd(2024, 6, 3), cash, 8, 0, 0, 0, groceries, u"Bread"));
        db->periodStart = Ymd(2024, 5, 1);
        db->periodEnd = Ymd(2024, 5, 31);
    }

    // The page as the main window sets it up, with its first report built.
    void SetUpPage(TFrameReportsView& page) {
        page.resize(1000, 600);
        TSeriesLabels labels;
        page.Initialize(db, 0, labels,
                        {u"January", u"February", u"March", u"April", u"May", u"June", u"July", u"August",
                         u"September", u"October", u"November", u"December"});
        page.ReportFiltersFrame1->Activate();
        page.CollectTransactions(0);
    }

    static std::vector<std::u16string> Legend(const TFrameReportsView& page) {
        std::vector<std::u16string> names;
        for (int i = 0; i < page.CBLegend->count(); ++i)
            names.push_back(page.CBLegend->item(i)->text().toStdU16String());
        return names;
    }
    static std::vector<bool> Checks(const TFrameReportsView& page) {
        std::vector<bool> checks;
        for (int i = 0; i < page.CBLegend->count(); ++i)
            checks.push_back(page.CBLegend->item(i)->checkState() == Qt::Checked);
        return checks;
    }
};

} // namespace reportstest
