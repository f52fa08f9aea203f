// Writes the demo data bases (a household's last year) and the templates of a new data base, in
// English and Russian, into the folder given as the first argument. A template holds what a new
// data base starts with: its currencies, one account without money, the usual categories and the
// event kinds; nothing the user did not enter, neither balances nor payees nor exchange rates.

#include "DataBase.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace tavix;

namespace {

// Every text of one language.
struct DemoTexts {
    const char16_t* checking;
    const char16_t* savings;
    const char16_t* cash;
    const char16_t* foreign;
    std::vector<std::pair<const char16_t*, std::vector<const char16_t*>>> expenses; // parent, children
    std::vector<const char16_t*> incomes;
    std::vector<const char16_t*> family;
    std::vector<const char16_t*> payees;
    std::vector<const char16_t*> projects;
    std::vector<const char16_t*> tags;
    std::vector<const char16_t*> eventKinds;
    const char16_t* salary;
    const char16_t* rent;
    const char16_t* groceries;
    const char16_t* dinner;
    const char16_t* fuel;
    const char16_t* power;
    const char16_t* internet;
    const char16_t* toSavings;
    const char16_t* hotel;
    const char16_t* pharmacy;
    const char16_t* interest;
    const char16_t* budget;
    const char16_t* loan;
    const char16_t* loanPayment;
    const char16_t* dentist;
    const char16_t* insurance;
    const char16_t* birthday;
    uint64_t homeCurrency;
    uint64_t secondCurrency;
    double scale; // amounts in the home currency relative to the English demo
    std::vector<std::pair<uint64_t, double>> rates; // a currency and its worth in the home currency
    // The household's names of the custom fields: a text, the check mark and a second text.
    std::array<const char16_t*, 3> customFields;
};

const DemoTexts kEnglish{u"Checking account",
                         u"Savings",
                         u"Wallet",
                         u"Euro card",
                         {{u"Food", {u"Groceries", u"Restaurants"}},
                          {u"Housing", {u"Rent", u"Utilities", u"Internet"}},
                          {u"Transport", {u"Fuel", u"Public transport"}},
                          {u"Health", {u"Pharmacy"}},
                          {u"Leisure", {u"Travel", u"Hobbies"}},
                          {u"Loan payments", {}}},
                         {u"Salary", u"Bonus", u"Interest"},
                         {u"Alex", u"Sam", u"Children"},
                         {u"Green Valley Market", u"Riverside Apartments", u"City Power",
                          u"Fastlink Internet", u"Northway Fuel", u"Harbor Bistro", u"Corner Pharmacy",
                          u"Brightside Ltd"},
                         {u"Summer holiday", u"Kitchen renovation"},
                         {u"Cash", u"Card", u"Tax deductible"},
                         {u"Appointments", u"Birthdays", u"Bills"},
                         u"Monthly salary",
                         u"Apartment rent",
                         u"Weekly groceries",
                         u"Dinner out",
                         u"Fuel",
                         u"Electricity bill",
                         u"Internet subscription",
                         u"Transfer to savings",
                         u"Hotel",
                         u"Medicine",
                         u"Savings interest",
                         u"Groceries budget",
                         u"Car loan",
                         u"Car loan payment",
                         u"Dentist appointment",
                         u"Pay car insurance",
                         u"Sam's birthday",
                         100000,
                         100001,
                         1.0,
                         {{100001, 1.08}, {100002, 1.27}},
                         {u"Receipt number", u"Reimbursable", u"Bank reference"}};

const DemoTexts kRussian{u"Текущий счёт",
                         u"Накопительный счёт",
                         u"Кошелёк",
                         u"Долларовая карта",
                         {{u"Питание", {u"Продукты", u"Кафе и рестораны"}},
                          {u"Жильё", {u"Аренда", u"Коммунальные услуги", u"Интернет"}},
                          {u"Транспорт", {u"Бензин", u"Общественный транспорт"}},
                          {u"Здоровье", {u"Аптека"}},
                          {u"Досуг", {u"Путешествия", u"Хобби"}},
                          {u"Платежи по кредитам", {}}},
                         {u"Зарплата", u"Премия", u"Проценты"},
                         {u"Андрей", u"Мария", u"Дети"},
                         {u"Гастроном «Зелёная долина»", u"ЖК «Набережный»", u"Горэнерго", u"Связьтелеком",
                          u"АЗС «Северная»", u"Кафе «Гавань»", u"Аптека на углу", u"ООО «Светлый путь»"},
                         {u"Летний отпуск", u"Ремонт кухни"},
                         {u"Наличные", u"Карта", u"Налоговый вычет"},
                         {u"Встречи", u"Дни рождения", u"Счета"},
                         u"Зарплата за месяц",
                         u"Аренда квартиры",
                         u"Продукты на неделю",
                         u"Ужин в кафе",
                         u"Бензин",
                         u"Счёт за электричество",
                         u"Подписка на интернет",
                         u"Перевод на накопительный счёт",
                         u"Гостиница",
                         u"Лекарства",
                         u"Проценты по вкладу",
                         u"Бюджет на продукты",
                         u"Автокредит",
                         u"Платёж по автокредиту",
                         u"Приём у стоматолога",
                         u"Оплатить страховку автомобиля",
                         u"День рождения Марии",
                         100052,
                         100000,
                         80.0,
                         {{100000, 92.0}, {100001, 99.5}, {100002, 117.0}},
                         {u"Номер чека", u"К возмещению", u"Примечание банка"}};

// Icons of the category pictures (data/CategoryIcons.txt) that show what each entry is about, in
// the order of the texts above.
struct ExpenseIcons {
    int32_t parent;
    std::vector<int32_t> children;
};
const std::vector<ExpenseIcons> kExpenseIcons{{171, {171, 154}},      // food: groceries, restaurants
                                              {221, {363, 501, 164}}, // housing: rent, utilities, internet
                                              {303, {147, 333}},      // transport: fuel, public transport
                                              {103, {499}},           // health: pharmacy
                                              {212, {193, 213}},      // leisure: travel, hobbies
                                              {561, {}}};             // loan payments
const std::vector<int32_t> kIncomeIcons{607, 387, 613};
const std::vector<int32_t> kFamilyIcons{364, 405, 511};
const std::vector<int32_t> kPayeeIcons{171, 221, 501, 164, 147, 154, 499, 403};
const std::vector<int32_t> kProjectIcons{193, 75};
const std::vector<int32_t> kTagIcons{608, 578, 561};
const std::vector<int32_t> kEventKindIcons{173, 639, 561};
constexpr int32_t kCheckingIcon = 606;
constexpr int32_t kSavingsIcon = 387;
constexpr int32_t kCashIcon = 607;
constexpr int32_t kCardIcon = 578;

// A fixed sequence, so every build writes the same household.
class Dice {
public:
    double Between(double low, double high) {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        const double unit = static_cast<double>(state_ >> 11) / static_cast<double>(1ULL << 53);
        return low + (high - low) * unit;
    }

private:
    uint64_t state_ = 20240517;
};

double Round2(double value) {
    return static_cast<double>(static_cast<long long>(value * 100.0 + 0.5)) / 100.0;
}

class DemoBuilder {
public:
    DemoBuilder(TDataBase& db, const DemoTexts& texts) : db_(db), t_(texts) {}

    // The household's accounts, payees, family, projects and tags come only with the demo; a
    // template gets one account without money and the categories.
    void AddStructure(bool household) {
        ShowCurrency(t_.homeCurrency);
        ShowCurrency(t_.secondCurrency);
        db_.defaultCurrency = t_.homeCurrency;
        checking_ = RenameFirstAccount(t_.checking, t_.homeCurrency, household ? 1800 * t_.scale : 0);
        db_.defaultAccount = checking_;
        if (household) {
            savings_ = AddAccount(t_.savings, t_.homeCurrency, 2500 * t_.scale, kSavingsIcon);
            cash_ = AddAccount(t_.cash, t_.homeCurrency, 150 * t_.scale, kCashIcon);
            foreign_ = AddAccount(t_.foreign, t_.secondCurrency, 400, kCardIcon);
        }

        for (std::size_t i = 0; i < t_.expenses.size(); ++i) {
            const auto& [parent, children] = t_.expenses[i];
            const uint64_t parentId = AddCategory(parent, kRootExpense, kExpenseIcons[i].parent);
            categories_[parent] = parentId;
            for (std::size_t j = 0; j < children.size(); ++j)
                categories_[children[j]] = AddCategory(children[j], parentId, kExpenseIcons[i].children[j]);
        }
        for (std::size_t i = 0; i < t_.incomes.size(); ++i)
            categories_[t_.incomes[i]] = AddCategory(t_.incomes[i], kRootIncome, kIncomeIcons[i]);
        for (std::size_t i = 0; i < t_.eventKinds.size(); ++i)
            eventKinds_.push_back(AddCategory(t_.eventKinds[i], kRootEvents, kEventKindIcons[i]));
        if (!household) return;
        for (std::size_t i = 0; i < t_.family.size(); ++i)
            family_.push_back(AddCategory(t_.family[i], kRootFamilyMembers, kFamilyIcons[i]));
        for (std::size_t i = 0; i < t_.payees.size(); ++i)
            payees_.push_back(AddCategory(t_.payees[i], kRootPayees, kPayeeIcons[i]));
        for (std::size_t i = 0; i < t_.projects.size(); ++i)
            projects_.push_back(AddCategory(t_.projects[i], kRootProjects, kProjectIcons[i]));
        for (std::size_t i = 0; i < t_.tags.size(); ++i)
            tags_.push_back(AddCategory(t_.tags[i], kRootTags, kTagIcons[i]));
    }

    // A rate on the first of every month of the year, moving a little around its usual value; the
    // foreign currencies are priced in each other too, at the same day's cross rate.
    void AddRates() {
        const ADate today = ADate::Today();
        for (int back = 12; back >= 0; --back) {
            int year = today.Year();
            int month = today.Month() - back; // months count from 0
            while (month < 0) {
                month += 12;
                --year;
            }
            const ADate date = ADate::FromYmd(static_cast<int16_t>(year), static_cast<int16_t>(month), 1);
            std::vector<std::pair<uint64_t, double>> worth;
            for (const auto& [currency, usual] : t_.rates) {
                worth.emplace_back(currency,
                                   std::round(usual * dice_.Between(0.98, 1.02) * 10000.0) / 10000.0);
                AddRate(date, currency, t_.homeCurrency, worth.back().second);
            }
            for (std::size_t i = 0; i < worth.size(); ++i)
                for (std::size_t j = i + 1; j < worth.size(); ++j)
                    AddRate(date, worth[i].first, worth[j].first,
                            std::round(worth[i].second / worth[j].second * 10000.0) / 10000.0);
        }
        db_.RebuildExRateCache();
    }

    void AddYear() {
        const ADate today = ADate::Today();
        const ADate first{today.count - 365};
        const auto& cat = categories_;
        for (int32_t day = first.count; day <= today.count; ++day) {
            const ADate date{day};
            const int dayOfMonth = date.Day();
            if (dayOfMonth == 25)
                Income(date, checking_, t_.salary, cat.at(t_.incomes[0]), 4200 * t_.scale, payees_[7],
                       family_[0]);
            if (dayOfMonth == 1)
                Expense(date, checking_, t_.rent, cat.at(t_.expenses[1].second[0]), 1350 * t_.scale,
                        payees_[1], 0);
            if (dayOfMonth == 12)
                Expense(date, checking_, t_.power, cat.at(t_.expenses[1].second[1]),
                        dice_.Between(60, 140) * t_.scale, payees_[2], 0);
            if (dayOfMonth == 26) Transfer(date, checking_, savings_, t_.toSavings, 500 * t_.scale);
            if (dayOfMonth == 28)
                Income(date, savings_, t_.interest, cat.at(t_.incomes[2]), dice_.Between(4, 9) * t_.scale, 0,
                       0);
            if (date.DayOfWeek() == 5)
                Expense(date, checking_, t_.groceries, cat.at(t_.expenses[0].second[0]),
                        dice_.Between(85, 160) * t_.scale, payees_[0], family_[2], tags_[1]);
            if (date.DayOfWeek() == 4 && date.WeekOfYear() % 2 == 0)
                Expense(date, cash_, t_.dinner, cat.at(t_.expenses[0].second[1]),
                        dice_.Between(35, 90) * t_.scale, payees_[5], family_[1], tags_[0]);
            if ((day - first.count) % 10 == 3)
                Expense(date, checking_, t_.fuel, cat.at(t_.expenses[2].second[0]),
                        dice_.Between(45, 75) * t_.scale, payees_[4], family_[0], tags_[1]);
            if ((day - first.count) % 45 == 20)
                Expense(date, cash_, t_.pharmacy, cat.at(t_.expenses[3].second[0]),
                        dice_.Between(12, 40) * t_.scale, payees_[6], family_[2], tags_[2]);
            if ((day - first.count) % 30 == 15) Transfer(date, checking_, cash_, t_.cash, 200 * t_.scale);
        }
        // A week away in the second currency, as a project of its own.
        for (int i = 0; i < 6; ++i) {
            const ADate date{today.count - 160 + i};
            Expense(date, foreign_, t_.hotel, cat.at(t_.expenses[4].second[0]),
                    Round2(dice_.Between(90, 130)), 0, family_[2], tags_[1], projects_[0]);
        }
    }

    void AddPlans() {
        const ADate today = ADate::Today();
        const ADate nextFirst = FirstOfNextMonth(today);

        TScheduledTransaction rent;
        rent.sourceAccount = checking_;
        rent.amountOut = 1350 * t_.scale;
        rent.category = categories_.at(t_.expenses[1].second[0]);
        rent.payee = payees_[1];
        rent.description = t_.rent;
        rent.status = kTransactionUncleared;
        rent.recurrence.kind = TRecurrence::kMonthly;
        rent.recurrence.number = 1;
        rent.recurrence.startDate = nextFirst;
        rent.recurrence.hasEnd = 0;
        (void)db_.AddScheduledTransaction(rent); // a fresh data base as its administrator: nothing is refused

        TScheduledTransaction internet = rent;
        internet.amountOut = 35 * t_.scale;
        internet.category = categories_.at(t_.expenses[1].second[2]);
        internet.payee = payees_[3];
        internet.description = t_.internet;
        internet.recurrence.number = 15;
        (void)db_.AddScheduledTransaction(
            internet); // a fresh data base as its administrator: nothing is refused

        TEvent dentist;
        dentist.title = t_.dentist;
        dentist.date = ADate{today.count + 9};
        dentist.secondDate = dentist.date;
        dentist.task = 0;
        dentist.category = eventKinds_[0];
        dentist.familyMember = family_[1];
        (void)db_.AddEvent(dentist); // a fresh data base as its administrator: nothing is refused

        TEvent insurance;
        insurance.title = t_.insurance;
        insurance.date = ADate{today.count + 4};
        insurance.secondDate = insurance.date;
        insurance.task = 1;
        insurance.priority = 3;
        insurance.category = eventKinds_[2];
        (void)db_.AddEvent(insurance); // a fresh data base as its administrator: nothing is refused

        TScheduledEvent birthday;
        birthday.title = t_.birthday;
        birthday.task = 0;
        birthday.category = eventKinds_[1];
        birthday.familyMember = family_[1];
        birthday.recurrence.kind = TRecurrence::kMonthly;
        birthday.recurrence.number = 14;
        for (uint8_t& month : birthday.recurrence.months)
            month = 0;
        birthday.recurrence.months[(today.Month() + 2) % 12] = 1;
        birthday.recurrence.startDate = today;
        (void)db_.AddScheduledEvent(birthday); // a fresh data base as its administrator: nothing is refused

        auto budget = std::make_unique<TBudget>();
        budget->name = t_.budget;
        budget->currencyId = t_.homeCurrency;
        budget->amount = 600 * t_.scale;
        budget->interval = kBudgetIntervalMonth;
        budget->countsExpenses = 1;
        budget->hasStartDate = 1;
        budget->startDate = ADate{today.count - 365};
        budget->hasEndDate = 0;
        TBudgetFilter groceries;
        groceries.kind = kBudgetFilterCategory;
        groceries.refId = categories_.at(t_.expenses[0].second[0]);
        budget->filters.push_back(groceries);
        (void)db_.AddEntry(budget,
                           NewEntryId()); // a new data base, filled by its administrator: nothing is refused

        auto loan = std::make_unique<TLoan>();
        loan->name = t_.loan;
        loan->borrowed = 1;
        loan->accountId = checking_;
        loan->currencyId = t_.homeCurrency;
        loan->amount = 9000 * t_.scale;
        loan->totalToPay = 9900 * t_.scale;
        loan->interestRate = 5;
        loan->period = 24;
        loan->date = ADate{today.count - 200};
        loan->repaymentDate = ADate{today.count + 530};
        loan->category = categories_.at(t_.expenses[5].first);
        const uint64_t loanId = db_.AddEntry(loan, NewEntryId());
        for (int month = 1; month <= 6; ++month) {
            TTransaction payment;
            payment.sourceAccount = checking_;
            payment.amountOut = 412.5 * t_.scale;
            payment.date = ADate{today.count - 200 + 30 * month};
            payment.loanId = loanId;
            payment.category = categories_.at(t_.expenses[5].first);
            payment.description = t_.loanPayment;
            (void)db_.AddTransaction(payment); // a fresh data base as its administrator: nothing is refused
        }
    }

private:
    void AddRate(ADate date, uint64_t from, uint64_t to, double value) {
        auto rate = std::make_unique<TExRate>();
        rate->firstCurrencyId = from;
        rate->secondCurrencyId = to;
        rate->date = date;
        rate->rate = value;
        (void)db_.AddEntry(rate, NewEntryId()); // a new data base, filled by its administrator
    }

    static ADate FirstOfNextMonth(ADate day) {
        const int year = day.Year() + (day.Month() == 11 ? 1 : 0);
        const int month = (day.Month() + 1) % 12;
        return ADate::FromYmd(static_cast<int16_t>(year), static_cast<int16_t>(month), 1);
    }

    void ShowCurrency(uint64_t id) {
        const TBaseEntry* stored = db_.FindEntry(id, kTableGeneral);
        if (stored == nullptr) return;
        auto copy = std::make_unique<TCurrency>(static_cast<const TCurrency&>(*stored));
        copy->GetStrings(db_);
        copy->shown = 1;
        (void)db_.StoreEntry(copy); // a new data base, filled by its administrator: nothing is refused
    }

    uint64_t RenameFirstAccount(const char16_t* name, uint64_t currency, double initial) {
        std::vector<TAccount> accounts;
        db_.GetAccounts(accounts, true);
        if (accounts.empty()) return AddAccount(name, currency, initial, kCheckingIcon);
        auto copy = std::make_unique<TAccount>(accounts.front());
        copy->name = name;
        copy->currencyId = currency;
        copy->initialBalance = initial;
        copy->icon = kCheckingIcon;
        const uint64_t id = copy->header.id;
        (void)db_.StoreEntry(copy); // a new data base, filled by its administrator: nothing is refused
        return id;
    }

    uint64_t AddAccount(const char16_t* name, uint64_t currency, double initial, int32_t icon) {
        auto account = std::make_unique<TAccount>();
        account->name = name;
        account->currencyId = currency;
        account->initialBalance = initial;
        account->icon = icon;
        return db_.AddEntry(account, NewEntryId());
    }

    uint64_t AddCategory(const char16_t* name, uint64_t parent, int32_t icon) {
        auto category = std::make_unique<TCategory>();
        category->name = name;
        category->parentId = parent;
        category->icon = icon;
        return db_.AddEntry(category, NewEntryId());
    }

    void Expense(ADate date, uint64_t account, const char16_t* description, uint64_t category, double amount,
                 uint64_t payee, uint64_t member, uint64_t tag = 0, uint64_t project = 0) {
        TTransaction t;
        t.date = date;
        t.sourceAccount = account;
        t.amountOut = Round2(amount);
        Fill(t, description, category, payee, member, tag, project);
    }

    void Income(ADate date, uint64_t account, const char16_t* description, uint64_t category, double amount,
                uint64_t payee, uint64_t member) {
        TTransaction t;
        t.date = date;
        t.targetAccount = account;
        t.amountIn = Round2(amount);
        Fill(t, description, category, payee, member, 0, 0);
    }

    void Transfer(ADate date, uint64_t from, uint64_t to, const char16_t* description, double amount) {
        TTransaction t;
        t.date = date;
        t.sourceAccount = from;
        t.targetAccount = to;
        t.amountOut = t.amountIn = Round2(amount);
        Fill(t, description, 0, 0, 0, 0, 0);
    }

    void Fill(TTransaction& t, const char16_t* description, uint64_t category, uint64_t payee,
              uint64_t member, uint64_t tag, uint64_t project) {
        t.description = description;
        t.category = category;
        t.payee = payee;
        t.familyMember = member;
        t.project = project;
        if (tag != 0) t.AddTag(tag);
        // What has happened is cleared, as in a household that keeps its books: an uncleared entry
        // is struck out and left out of every sum, so a demo full of them would show wrong totals.
        t.status = t.date.count > ADate::Today().count ? kTransactionUncleared : kTransactionCleared;
        (void)db_.AddTransaction(t); // a fresh data base as its administrator: nothing is refused
    }

    TDataBase& db_;
    const DemoTexts& t_;
    Dice dice_;
    uint64_t checking_ = 0, savings_ = 0, cash_ = 0, foreign_ = 0;
    std::map<std::u16string, uint64_t> categories_;
    std::vector<uint64_t> family_, payees_, projects_, tags_, eventKinds_;
};

bool Write(const std::filesystem::path& path, const DemoTexts& texts, bool withHousehold) {
    std::error_code error;
    std::filesystem::remove(path, error);
    TDataBase db;
    if (db.New(path) != DataBaseResult::Done || db.Open(path) != DataBaseResult::Done) {
        std::fprintf(stderr, "cannot create %s\n", path.string().c_str());
        return false;
    }
    db.SetCurrentUser(0);
    DemoBuilder builder(db, texts);
    builder.AddStructure(withHousehold);
    if (withHousehold) {
        builder.AddYear();
        builder.AddPlans();
        builder.AddRates();
        for (int slot = 0; slot < 3; ++slot)
            db.SetCustomFieldName(slot, texts.customFields[static_cast<std::size_t>(slot)]);
    }
    const DataBaseResult saved = db.Save(true);
    (void)db.Close(true); // saved above; closing without saving cannot fail
    if (saved != DataBaseResult::Done) {
        std::fprintf(stderr, "cannot write %s (%u)\n", path.string().c_str(), ResultByte(saved));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: MakeDemoDataBases <output folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const bool ok = Write(folder / "demo_english.lgd", kEnglish, true) &&
                    Write(folder / "demo_russian.lgd", kRussian, true) &&
                    Write(folder / "template_en.lgd", kEnglish, false) &&
                    Write(folder / "template_ru.lgd", kRussian, false);
    return ok ? 0 : 1;
}
