// The import tests run once more under a comma-decimal locale (ctest's import_tests_comma_locale
// names it in VERODAVO_TEST_LOCALE): statements are read without the user's locale, so every case
// must pass there as well. Run alone, the program keeps the C locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale>
#include <string>

#include "CsvReader.h"
#include "StatementValues.h"

namespace {

std::string& LocaleProblem() {
    static std::string problem;
    return problem;
}

class CommaLocale : public ::testing::Environment {
public:
    void SetUp() override {
        const char* wanted = std::getenv("VERODAVO_TEST_LOCALE");
        if (wanted == nullptr || *wanted == '\0') return;
        if (std::setlocale(LC_ALL, wanted) == nullptr) {
            LocaleProblem() = std::string("the locale ") + wanted + " cannot be set on this machine";
            return;
        }
        try {
            std::locale::global(std::locale(wanted));
        } catch (const std::exception&) {
            LocaleProblem() = std::string("the C++ locale ") + wanted + " cannot be made";
        }
    }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CommaLocale);

} // namespace

TEST(CommaLocaleTest, AmountsReadTheSameUnderTheUsersLocale) {
    const char* wanted = std::getenv("VERODAVO_TEST_LOCALE");
    if (wanted == nullptr || *wanted == '\0') GTEST_SKIP() << "run with VERODAVO_TEST_LOCALE=de_DE.UTF-8";
    if (!LocaleProblem().empty()) GTEST_SKIP() << LocaleProblem();
    ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
    using ExportUtils::ReadStatementAmount;
    EXPECT_EQ(ReadStatementAmount(u"1,234.56", u'.'), 1234.56);
    EXPECT_EQ(ReadStatementAmount(u"1.234,56", u','), 1234.56);
    EXPECT_FALSE(ReadStatementAmount(u"4,35", u'.').has_value());
    const ExportUtils::TCsvMarks marks = ExportUtils::SuggestCsvMarks(u"a;-1.250,00\nb;4,35\n");
    EXPECT_EQ(marks.decimal, u',');
}
