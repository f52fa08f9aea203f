#include <gtest/gtest.h>

#include <optional>

#include "ImportTestSupport.h"
#include "OfxReader.h"

using namespace ExportUtils;
using namespace importtest;

namespace {

OfxContent Read(std::string_view text, char16_t decimal = u'.') {
    OfxContent content;
    ParseOfxText(U(text), Options(u"", decimal), content);
    return content;
}

// The statements read as the one file they make.
OfxContent ReadStatements(const std::string& statements) {
    return Read("<OFX>\n" + statements + "</OFX>");
}

// One field of every record, in file order.
template <typename T> std::vector<T> Each(const OfxContent& content, T ImportTransactionInfo::*field) {
    std::vector<T> values;
    for (const ImportTransactionInfo& r : content.records)
        values.push_back(r.*field);
    return values;
}

constexpr const char* kSgml = R"(OFXHEADER:100
DATA:OFXSGML
VERSION:102

<OFX>
<BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>USD
<BANKACCTFROM><BANKID>1<ACCTID>12 34<ACCTTYPE>CHECKING</BANKACCTFROM>
<BANKTRANLIST>
<DTSTART>20240101
<STMTTRN>
<TRNTYPE>DEBIT
<DTPOSTED>20240131120000.000[-5:EST]
<TRNAMT>-6.60
<FITID>A1
<CHECKNUM>1001
<NAME>Tom &amp; Jerry&apos;s
<MEMO>a &lt;b&gt; &quot;c&quot; & d
</STMTTRN>
</BANKTRANLIST>
</STMTRS></STMTTRNRS></BANKMSGSRSV1>
</OFX>
)";

constexpr const char* kXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<?OFX OFXHEADER="200" VERSION="211"?>
<OFX>
  <BANKMSGSRSV1>
    <STMTTRNRS>
      <STMTRS>
        <BANKACCTFROM><BANKID>1</BANKID><ACCTID>12 34</ACCTID></BANKACCTFROM>
        <BANKTRANLIST>
          <STMTTRN>
            <TRNTYPE>DEBIT</TRNTYPE>
            <DTPOSTED>20240131</DTPOSTED>
            <TRNAMT>-6.60</TRNAMT>
            <FITID>A1</FITID>
            <CHECKNUM>1001</CHECKNUM>
            <NAME>Tom &amp; Jerry&apos;s</NAME>
            <MEMO>a &lt;b&gt; &quot;c&quot; & d</MEMO> <!-- trailing comment -->
          </STMTTRN>
        </BANKTRANLIST>
      </STMTRS>
    </STMTTRNRS>
  </BANKMSGSRSV1>
</OFX>
)";

} // namespace

TEST(OfxReaderTest, SgmlAndXmlFormsOfOneTransactionGiveTheSameRecord) {
    for (const char* text : {kSgml, kXml}) {
        SCOPED_TRACE(text == kSgml ? "SGML" : "XML");
        const OfxContent content = Read(text);
        EXPECT_TRUE(content.isOfx);
        ASSERT_EQ(content.records.size(), 1u);
        const ImportTransactionInfo& r = content.records[0];
        EXPECT_EQ(r.Date, DateTime(2024, 1, 31));
        EXPECT_EQ(r.Amount, -6.6);
        EXPECT_EQ(r.Kind, 0);
        EXPECT_EQ(r.TransactionId, u"A1");
        EXPECT_EQ(r.CheckNumber, u"1001");
        EXPECT_EQ(S(r.Name), "Tom & Jerry's");
        EXPECT_EQ(S(r.Comment), "a <b> \"c\" & d");
        EXPECT_EQ(r.StatementAccount, u"12 34");
        EXPECT_EQ(r.AccountType, u"Bank");
        EXPECT_EQ(r.Status, 1);
        EXPECT_EQ(r.Quantity, 1.0);
        EXPECT_TRUE(r.Category.empty() && r.Payee.empty() && r.Account.empty());
    }
}

TEST(OfxReaderTest, XmlTagsWithANamespaceOrAttributesAreReadByTheirNames) {
    // OFX 2 files that declare the schema's namespace on the root or write every tag with its
    // prefix once read as no statement at all.
    const std::string xml = kXml;
    const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    };
    const std::string variants[] = {
        replaced(xml, "<OFX>", "<OFX xmlns=\"http://ofx.net/ifx/2.0/ofx\">"),
        replaced(replaced(replaced(replaced(replaced(xml, "</", "</ofx:"), "<", "<ofx:"), "<ofx:/", "</"),
                          "<ofx:?", "<?"),
                 "<ofx:!", "<!"),
        replaced(xml, "<STMTTRN>", "<STMTTRN\tid=\"1\">"),
    };
    for (const std::string& text : variants) {
        SCOPED_TRACE(text);
        const OfxContent content = Read(text);
        EXPECT_TRUE(content.isOfx);
        ASSERT_EQ(content.records.size(), 1u);
        EXPECT_EQ(content.records[0].Amount, -6.6);
        EXPECT_EQ(content.records[0].TransactionId, u"A1");
        EXPECT_EQ(content.records[0].StatementAccount, u"12 34");
    }
}

TEST(OfxReaderTest, TransactionTable) {
    struct Case {
        const char* name;
        const char* body; // inside one bank transaction list
        std::size_t records;
        double lastAmount;
        uint8_t lastKind; // stays 0 without an amount
        const char* lastName;
        const char* lastId;
    };
    const Case cases[] = {
        {"several tags on one line",
         "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20240102<TRNAMT>+7.25<NAME>x</STMTTRN>", 1, 7.25, 1, "x", ""},
        {"zero is income", "<STMTTRN><DTPOSTED>20240102<TRNAMT>0.00</STMTTRN>", 1, 0, 1, "", ""},
        // A transaction is never lost for its missing closing tag, nor booked twice for a repeated one.
        {"missing close ends at the next transaction",
         "<STMTTRN><TRNAMT>1<FITID>a\n<STMTTRN><TRNAMT>2</STMTTRN>", 2, 2, 1, "", ""},
        {"second close repeats nothing", "<STMTTRN><TRNAMT>3<DTPOSTED>20240102</STMTTRN></STMTTRN>", 1, 3, 1,
         "", ""},
        {"payee name after the name wins",
         "<STMTTRN><NAME>first<PAYEE><NAME>second</NAME></PAYEE><DTPOSTED>20240102</STMTTRN>", 1, 0, 0,
         "second", ""},
        {"value on the next line is not seen", "<STMTTRN><NAME>\nlost\n<DTPOSTED>20240102</STMTTRN>", 1, 0, 0,
         "", ""},
        {"lower-case tags are not read", "<stmttrn><trnamt>1</stmttrn>", 0, 0, 0, "", ""},
        {"CDATA keeps markup", "<STMTTRN><NAME><![CDATA[ A<B & C  ]]></NAME><DTPOSTED>20240102</STMTTRN>", 1,
         0, 0, "A<B & C", ""},
        {"broken tag means nothing", "<STMTTRN><TRN<AMT>5<FITID>z</STMTTRN>", 1, 0, 0, "", "z"},
        {"character references by number",
         "<STMTTRN><NAME>Caf&#233; &#xE9;&#X20AC;&#x1F4B6; &#0;&#;&#xD800;&#99999999;&#x41<DTPOSTED>20240102"
         "</STMTTRN>",
         1, 0, 0, "Caf\xC3\xA9 \xC3\xA9\xE2\x82\xAC\xF0\x9F\x92\xB6 &#0;&#;&#xD800;&#99999999;&#x41", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OfxContent content =
            Read(std::string("<OFX><STMTRS><BANKTRANLIST>\n") + c.body + "\n</BANKTRANLIST></STMTRS></OFX>");
        ASSERT_EQ(content.records.size(), c.records);
        if (c.records == 0) continue;
        const ImportTransactionInfo& r = content.records.back();
        EXPECT_DOUBLE_EQ(r.Amount, c.lastAmount);
        EXPECT_EQ(r.Kind, c.lastKind);
        EXPECT_EQ(S(r.Name), c.lastName);
        EXPECT_EQ(S(r.TransactionId), c.lastId);
    }
}

TEST(OfxReaderTest, DatesLaterTagWinsAndMissingOrBadDatesAreMarked) {
    const OfxContent content = Read("<OFX><STMTRS><BANKTRANLIST>"
                                    "<STMTTRN><DTUSER>20240105<DTPOSTED>20240107</STMTTRN>"
                                    "<STMTTRN><DTPOSTED>20240107<DTUSER>20240105</STMTTRN>"
                                    "<STMTTRN><TRNAMT>1</STMTTRN>"
                                    "<STMTTRN><DTPOSTED>20240231</STMTTRN>"
                                    "</BANKTRANLIST></STMTRS></OFX>");
    ASSERT_EQ(content.records.size(), 4u);
    EXPECT_EQ(content.records[0].Date, DateTime(2024, 1, 7));
    EXPECT_EQ(content.records[1].Date, DateTime(2024, 1, 5));
    EXPECT_TRUE(content.records[2].DateUnreadable);
    EXPECT_EQ(content.records[2].Date, ExportUtils::DateTimeOfDay(Today()));
    EXPECT_TRUE(content.records[3].DateUnreadable);
    EXPECT_FALSE(content.records[0].DateUnreadable || content.records[1].DateUnreadable);
}

TEST(OfxReaderTest, EveryStatementUnderItsOwnAccountNoInvestmentTransactions) {
    // A checking and a savings account in one download, then two cards; a transfer's BANKACCTTO
    // names the other account, not the statement's.
    const OfxContent content =
        Read("<OFX>\n"
             "<STMTRS><BANKACCTFROM><ACCTID>A</BANKACCTFROM><BANKTRANLIST>\n"
             "<STMTTRN><TRNAMT>1<BANKACCTTO><ACCTID>X</BANKACCTTO></STMTTRN>\n"
             "<STMTTRN><TRNAMT>2</STMTTRN></BANKTRANLIST>\n"
             "<BANKTRANLIST><STMTTRN><TRNAMT>99</STMTTRN></BANKTRANLIST></STMTRS>\n"
             "<STMTRS><BANKACCTFROM><ACCTID>B</BANKACCTFROM><BANKTRANLIST><STMTTRN><TRNAMT>3</STMTTRN>"
             "</BANKTRANLIST></STMTRS>\n"
             "<CCSTMTRS><CCACCTFROM><ACCTID>C</CCACCTFROM><BANKTRANLIST><STMTTRN><TRNAMT>4</STMTTRN>"
             "</BANKTRANLIST><BANKTRANLIST><STMTTRN><TRNAMT>5</STMTTRN></BANKTRANLIST></CCSTMTRS>\n"
             "<CCSTMTRS><CCACCTFROM><ACCTID>D</CCACCTFROM><BANKTRANLIST><STMTTRN><TRNAMT>6</STMTTRN>"
             "</BANKTRANLIST></CCSTMTRS>\n"
             "<INVSTMTRS><INVTRANLIST><INVBANKTRAN><STMTTRN><TRNAMT>7</STMTTRN></INVBANKTRAN>"
             "</INVTRANLIST></INVSTMTRS></OFX>");
    const std::pair<double, const char16_t*> expected[] = {{1, u"A"}, {2, u"A"}, {3, u"B"},
                                                           {4, u"C"}, {5, u"C"}, {6, u"D"}};
    ASSERT_EQ(content.records.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(content.records[i].Amount, expected[i].first);
        EXPECT_EQ(content.records[i].StatementAccount, expected[i].second);
        EXPECT_EQ(content.records[i].AccountType, i < 3 ? u"Bank" : u"CCard");
    }
}

// A household's download of two cards whose statements give no account number: each statement is
// an account of its own, told apart by its place among those of its kind without a number, and its
// closing balance carries that place, so that neither balance is held against the other card's lines.
// The lines are told apart alike whether they are kept in the list or handed on one by one.
TEST(OfxReaderTest, StatementsWithoutAnAccountNumberAreToldApartByTheirPlace) {
    // A statement with one line and its closing balance; `from` is its account aggregate, if any.
    const auto statement = [](const char* aggregate, const std::string& from, const char* amount,
                              const char* balance) {
        return std::string("<") + aggregate + ">" + from +
               "<BANKTRANLIST><STMTTRN><DTPOSTED>20261210<TRNAMT>" + amount +
               "<FITID>1</STMTTRN></BANKTRANLIST><LEDGERBAL><BALAMT>" + balance +
               "<DTASOF>20261215</LEDGERBAL></" + aggregate + ">\n";
    };
    const std::string noCard = "<CCACCTFROM></CCACCTFROM>";
    const std::string emptyCard = "<CCACCTFROM><ACCTID></ACCTID></CCACCTFROM>";
    const std::string emptyBank = "<BANKACCTFROM><BANKID>1<ACCTID> </BANKACCTFROM>";
    struct Case {
        const char* name;
        std::string statements;
        std::vector<uint32_t> places;   // of the records, in file order
        std::vector<uint32_t> balances; // of the ledger balances that read
        std::vector<uint32_t> unread;   // of those that do not
    };
    const Case cases[] = {
        {"two cards without an account aggregate",
         statement("CCSTMTRS", "", "-30.00", "-30.00") + statement("CCSTMTRS", "", "-40.00", "-40.00"),
         {1, 2},
         {1, 2},
         {}},
        {"two cards whose account number is empty",
         statement("CCSTMTRS", emptyCard, "-30.00", "-30.00") +
             statement("CCSTMTRS", noCard, "-40.00", "n/a"),
         {1, 2},
         {1},
         {2}},
        {"two bank statements whose account number is blank",
         statement("STMTRS", emptyBank, "5.00", "5.00") + statement("STMTRS", emptyBank, "6.00", "6.00"),
         {1, 2},
         {1, 2},
         {}},
        {"a bank statement and a card, each alone of its kind",
         statement("STMTRS", "", "5.00", "5.00") + statement("CCSTMTRS", "", "-40.00", "-40.00"),
         {1, 1},
         {1, 1},
         {}},
        {"a numbered card between two without",
         statement("CCSTMTRS", noCard, "-30.00", "-30.00") +
             statement("CCSTMTRS", "<CCACCTFROM><ACCTID>4111</CCACCTFROM>", "-35.00", "-35.00") +
             statement("CCSTMTRS", noCard, "-40.00", "-40.00"),
         {1, 0, 2},
         {1, 0, 2},
         {}},
        {"two statements of one number",
         statement("CCSTMTRS", "<CCACCTFROM><ACCTID>4111</CCACCTFROM>", "-30.00", "-30.00") +
             statement("CCSTMTRS", "<CCACCTFROM><ACCTID>4111</CCACCTFROM>", "-40.00", "-40.00"),
         {0, 0},
         {0, 0},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OfxContent content = ReadStatements(c.statements);
        EXPECT_EQ(Each(content, &ImportTransactionInfo::StatementPlace), c.places);
        EXPECT_EQ(content.repeatedLines, 0u) << "each card's line is its own";
        std::vector<uint32_t> balances, unread;
        for (const OfxBalance& balance : content.ledgerBalances) {
            balances.push_back(balance.statementPlace);
            // A balance without an account number names one statement: the one whose line has
            // its figure.
            if (balance.statementPlace == 0) continue;
            std::vector<double> lines;
            for (const ImportTransactionInfo& r : content.records)
                if (r.StatementAccount == balance.statementAccount && r.AccountType == balance.accountType &&
                    r.StatementPlace == balance.statementPlace)
                    lines.push_back(r.Amount);
            EXPECT_EQ(lines, std::vector<double>{balance.amount}) << S(balance.statementAccount);
        }
        for (const OfxUnreadBalance& balance : content.unreadBalances)
            unread.push_back(balance.statementPlace);
        EXPECT_EQ(balances, c.balances);
        EXPECT_EQ(unread, c.unread);
        // Handed on one by one, the lines carry the same places.
        OfxContent streamed;
        std::vector<uint32_t> places;
        streamed.onRecord = [&](ImportTransactionInfo& r) { places.push_back(r.StatementPlace); };
        ParseOfxText(U("<OFX>\n" + c.statements + "</OFX>"), Options(u"", u'.'), streamed);
        EXPECT_EQ(places, c.places);
    }
}

TEST(OfxReaderTest, EveryRecordCarriesTheCurrencyOfItsStatement) {
    // SGML and XML forms; the second statement names no currency, and a transaction's own
    // CURRENCY aggregate does not change its statement's.
    const OfxContent content =
        Read("<OFX>\n<STMTRS><CURDEF>USD\n<BANKACCTFROM><ACCTID>A</BANKACCTFROM><BANKTRANLIST>\n"
             "<STMTTRN><TRNAMT>1<CURRENCY><CURRATE>1.1<CURSYM>EUR</CURRENCY></STMTTRN>\n"
             "<STMTTRN><TRNAMT>2</STMTTRN></BANKTRANLIST></STMTRS>\n"
             "<STMTRS><BANKACCTFROM><ACCTID>B</BANKACCTFROM><BANKTRANLIST><STMTTRN><TRNAMT>3</STMTTRN>"
             "</BANKTRANLIST></STMTRS>\n"
             "<CCSTMTRS><CURDEF> eur </CURDEF><CCACCTFROM><ACCTID>C</ACCTID></CCACCTFROM><BANKTRANLIST>"
             "<STMTTRN><TRNAMT>4</TRNAMT></STMTTRN></BANKTRANLIST></CCSTMTRS></OFX>");
    const char16_t* expected[] = {u"USD", u"USD", u"", u"EUR"};
    ASSERT_EQ(content.records.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(content.records[i].StatementCurrency, expected[i]);
    }
}

// A transaction's CURRENCY aggregate says its amount is in that currency, at CURRATE to the
// statement's; ORIGCURRENCY says the amount was converted already.
TEST(OfxReaderTest, ATransactionInAnotherCurrencyIsBookedInTheStatements) {
    struct Case {
        const char* name;
        const char* transaction;
        double amount;
        bool unreadable;
    };
    const Case cases[] = {
        {"own currency, SGML", "<TRNAMT>-12.50<CURRENCY><CURRATE>1.0873<CURSYM>USD</CURRENCY>", -13.59,
         false},
        {"own currency before the amount, XML",
         "<CURRENCY><CURRATE>0.5</CURRATE><CURSYM>gbp</CURSYM></CURRENCY><TRNAMT>40.00</TRNAMT>", 20, false},
        {"the statement's own currency named", "<TRNAMT>-7<CURRENCY><CURRATE>2<CURSYM>EUR</CURRENCY>", -7,
         false},
        {"original currency only", "<TRNAMT>-7<ORIGCURRENCY><CURRATE>2<CURSYM>USD</ORIGCURRENCY>", -7, false},
        {"no rate", "<TRNAMT>-7<CURRENCY><CURSYM>USD</CURRENCY>", -7, true},
        {"a rate of 0", "<TRNAMT>-7<CURRENCY><CURRATE>0<CURSYM>USD</CURRENCY>", -7, true},
        {"an unreadable rate", "<TRNAMT>-7<CURRENCY><CURRATE>1,1x<CURSYM>USD</CURRENCY>", -7, true},
        {"a rate outside the aggregate", "<TRNAMT>-7<CURRATE>2<CURSYM>USD", -7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OfxContent content = Read(
            std::string("<OFX><STMTRS><CURDEF>EUR\n<BANKACCTFROM><ACCTID>A</BANKACCTFROM><BANKTRANLIST>\n"
                        "<STMTTRN>") +
            c.transaction + "</STMTTRN>\n<STMTTRN><TRNAMT>3</STMTTRN></BANKTRANLIST></STMTRS></OFX>");
        ASSERT_EQ(content.records.size(), 2u);
        const ImportTransactionInfo& r = content.records[0];
        EXPECT_DOUBLE_EQ(r.Amount, c.amount);
        EXPECT_EQ(r.Kind, c.amount >= 0 ? 1 : 0);
        EXPECT_EQ(r.AmountUnreadable, c.unreadable);
        EXPECT_EQ(r.StatementCurrency, u"EUR");
        // The next transaction starts in the statement's currency again.
        EXPECT_DOUBLE_EQ(content.records[1].Amount, 3);
        EXPECT_FALSE(content.records[1].AmountUnreadable);
    }
}

TEST(OfxReaderTest, CommentsAndCdataAcrossLines) {
    const OfxContent content = Read("<OFX><STMTRS><BANKTRANLIST><!-- a comment\n<STMTTRN><TRNAMT>9 -->\n"
                                    "<STMTTRN><TRNAMT>1<NAME><![CDATA[first\nsecond]]><MEMO>m\n"
                                    "</STMTTRN></BANKTRANLIST></STMTRS></OFX>");
    ASSERT_EQ(content.records.size(), 1u);
    EXPECT_EQ(content.records[0].Amount, 1);
    EXPECT_EQ(S(content.records[0].Name), "first\nsecond");
    EXPECT_EQ(S(content.records[0].Comment), "m");
}

TEST(OfxReaderTest, TheChosenDecimalMarkDecidesAndErrorStatus) {
    // OFX allows either mark, so the user's choice reads the amounts; an amount that does not read
    // with it is marked, never guessed (a comma read as grouping made amounts a hundred times too large).
    const std::string list =
        "<OFX><STMTRS><BANKTRANLIST><STMTTRN><TRNAMT>-7,25</STMTTRN></BANKTRANLIST></STMTRS></OFX>";
    const OfxContent comma = Read(list, u',');
    EXPECT_DOUBLE_EQ(comma.records.at(0).Amount, -7.25);
    EXPECT_FALSE(comma.records.at(0).AmountUnreadable);
    const OfxContent point = Read(list, u'.');
    EXPECT_TRUE(point.records.at(0).AmountUnreadable);
    EXPECT_EQ(point.commaAmounts, 1u); // what the file suggests to the dialog
    EXPECT_EQ(point.pointAmounts, 0u);
    struct Case {
        const char* text;
        char16_t decimal;
        std::optional<double> amount;
    };
    const Case amounts[] = {
        {"-500,00", u',', -500},
        {"-500,00", u'.', std::nullopt},
        {"+7.25", u'.', 7.25},
        {"+7.25", u',', std::nullopt},
        {"-80", u'.', -80},
        {"1,234.56", u'.', 1234.56},
        {"1.234,56", u',', 1234.56},
        {"1.234,56", u'.', std::nullopt},
        {"-00000000001500.0000", u'.', -1500},
        {"$120", u'.', 120},
        {"", u'.', std::nullopt},
        {"1e3", u'.', std::nullopt},
    };
    for (const Case& c : amounts) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseOfxAmount(U(c.text), c.decimal), c.amount);
    }
    EXPECT_TRUE(
        Read("<OFX><STMTRS><BANKTRANLIST><STMTTRN><TRNAMT>n/a</STMTTRN>").records.at(0).AmountUnreadable);

    const OfxContent error = Read("<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>15500<SEVERITY>ERROR"
                                  "<MESSAGE>Wrong password</STATUS></SONRS></SIGNONMSGSRSV1></OFX>");
    EXPECT_TRUE(error.errorStatus);
    EXPECT_EQ(error.statusCode, 15500);
    EXPECT_EQ(error.statusMessage, u"Wrong password");
    EXPECT_FALSE(Read("<OFX><STATUS><CODE>0<SEVERITY>INFO</STATUS></OFX>").errorStatus);
    EXPECT_FALSE(Read("plain text, no statement").isOfx);
}

TEST(OfxReaderTest, TheHeaderNamesTheCodePageOfTheFile) {
    const struct {
        const char* header;
        const char* codePage;
    } cases[] = {
        {"OFXHEADER:100\r\nENCODING:USASCII\r\nCHARSET:1252\r\n\r\n<OFX>", "CP1252"},
        {"OFXHEADER:100\nCHARSET: 1251\n<OFX>", "CP1251"},
        {"OFXHEADER:100\nCHARSET:ISO-8859-1\n<OFX>", "ISO-8859-1"},
        {"OFXHEADER:100\nCHARSET:8859-15\n<OFX>", "ISO-8859-15"},
        {"OFXHEADER:100\nENCODING:UTF-8\nCHARSET:NONE\n<OFX>", ""},
        {"<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<OFX>", "WINDOWS-1252"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OFX>", ""},
        {"<OFX>no header", ""},
        {"Date;Text;encoding=latin1\n", ""}, // only an XML declaration names it so
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        EXPECT_EQ(DeclaredCodePage(c.header), c.codePage);
    }
}

// A download broken off ends inside the transaction list: what was read is kept, and the file says
// it was cut short, so that no half statement is imported unawares. A statement that closes its
// list, or the OFX element, is whole.
TEST(OfxReaderTest, AFileThatEndsInsideItsTransactionListIsCutShort) {
    const std::string sgml = kSgml;
    const std::string xml = kXml;
    const std::string second = "<STMTTRN>\n<TRNTYPE>DEBIT\n<DTPOSTED>20240201\n<TRNAMT>-1.00\n";
    struct Case {
        const char* name;
        std::string text;
        std::size_t records;
        bool truncated;
    };
    const Case cases[] = {
        {"SGML whole", sgml, 1, false},
        {"XML whole", xml, 1, false},
        {"SGML cut inside the second transaction",
         sgml.substr(0, sgml.find("</BANKTRANLIST>")) + second.substr(0, second.size() - 6), 1, true},
        {"SGML cut between transactions", sgml.substr(0, sgml.find("</BANKTRANLIST>")), 1, true},
        {"XML cut inside the first transaction", xml.substr(0, xml.find("<NAME>")), 0, true},
        {"SGML cut before the list", sgml.substr(0, sgml.find("<BANKTRANLIST>")), 0, false},
        {"list never closed, OFX closed",
         "<OFX><STMTRS><BANKTRANLIST><STMTTRN><TRNAMT>1</STMTTRN></STMTRS></OFX>", 1, false},
        {"an empty list", "<OFX><STMTRS><BANKTRANLIST><DTSTART>20261201</BANKTRANLIST></STMTRS></OFX>", 0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OfxContent content = Read(c.text);
        EXPECT_EQ(content.records.size(), c.records);
        EXPECT_EQ(content.truncated, c.truncated);
    }
    // The list is read again from the start on every call.
    OfxContent content;
    ParseOfxText(U(sgml.substr(0, sgml.find("</BANKTRANLIST>"))), Options(u""), content);
    ParseOfxText(U(sgml), Options(u""), content);
    EXPECT_FALSE(content.truncated);
}

// Each statement's closing balance, for the account to be held against it: the ledger balance
// only (the available one is another figure), and none without an amount and a date that read.
TEST(OfxReaderTest, EachStatementGivesItsLedgerBalance) {
    const OfxContent content = Read(
        "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>11</BANKACCTFROM><BANKTRANLIST>"
        "</BANKTRANLIST><LEDGERBAL><BALAMT>-1,234.56<DTASOF>20261216120000.000[-5:EST]</LEDGERBAL>"
        "<AVAILBAL><BALAMT>99.00<DTASOF>20261217</AVAILBAL></STMTRS></STMTTRNRS>"
        "<STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>12</BANKACCTFROM><LEDGERBAL><BALAMT>n/a<DTASOF>20261216"
        "</LEDGERBAL></STMTRS></STMTTRNRS>"
        "<STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>13</BANKACCTFROM><LEDGERBAL><BALAMT>5<DTASOF>2026"
        "</LEDGERBAL></STMTRS></STMTTRNRS></BANKMSGSRSV1>"
        "<CREDITCARDMSGSRSV1><CCSTMTTRNRS><CCSTMTRS><CCACCTFROM><ACCTID>44</CCACCTFROM>"
        "<LEDGERBAL><BALAMT>-250.00<DTASOF>20261215</LEDGERBAL></CCSTMTRS></CCSTMTTRNRS></CREDITCARDMSGSRSV1>"
        "<LEDGERBAL><BALAMT>7<DTASOF>20261215</LEDGERBAL></OFX>");
    ASSERT_EQ(content.ledgerBalances.size(), 2u);
    EXPECT_EQ(content.ledgerBalances[0].statementAccount, u"11");
    EXPECT_EQ(content.ledgerBalances[0].accountType, u"Bank");
    EXPECT_DOUBLE_EQ(content.ledgerBalances[0].amount, -1234.56);
    EXPECT_EQ(content.ledgerBalances[0].date, Ymd(2026, 12, 16));
    EXPECT_EQ(content.ledgerBalances[1].statementAccount, u"44");
    EXPECT_EQ(content.ledgerBalances[1].accountType, u"CCard");
    EXPECT_DOUBLE_EQ(content.ledgerBalances[1].amount, -250);
    EXPECT_EQ(content.ledgerBalances[1].date, Ymd(2026, 12, 15));
    ASSERT_EQ(content.unreadBalances.size(), 2u);
    EXPECT_EQ(content.unreadBalances[0].statementAccount, u"12");
    EXPECT_EQ(content.unreadBalances[1].statementAccount, u"13");
    // Read again, the lists start afresh.
    OfxContent again = content;
    ParseOfxText(u"<OFX></OFX>", Options(u""), again);
    EXPECT_TRUE(again.ledgerBalances.empty());
    EXPECT_TRUE(again.unreadBalances.empty());
}

// A balance written with the other decimal mark than the one the transactions are read with is
// read with that mark where it reads only so; one that reads with neither, or has no date that
// reads, is kept apart as the file writes it.
TEST(OfxReaderTest, ALedgerBalanceInTheOtherDecimalMarkReadsOrIsNamed) {
    const struct {
        const char* name;
        char16_t decimal;
        const char* balance;
        const char* date;
        std::optional<double> amount; // nullopt: kept apart as unread
    } cases[] = {
        {"the chosen mark", u',', "1.234,56", "20261216", 1234.56},
        {"the point beside comma transactions", u',', "1234.56", "20261216", 1234.56},
        {"the comma beside point transactions", u'.', "-98,7", "20261216", -98.7},
        {"grouped as the chosen mark has it", u',', "1.234", "20261216", 1234},
        {"both marks, in the other order", u'.', "1.234,56", "20261216", 1234.56},
        {"neither mark", u',', "1.234.5", "20261216", std::nullopt},
        {"no amount", u'.', "n/a", "20261216", std::nullopt},
        {"no date", u'.', "10.00", "2026", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OfxContent content =
            Read(std::string(
                     "<OFX><STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>11</BANKACCTFROM><LEDGERBAL><BALAMT>") +
                     c.balance + "<DTASOF>" + c.date + "</LEDGERBAL></STMTRS></STMTTRNRS></OFX>",
                 c.decimal);
        if (c.amount) {
            ASSERT_EQ(content.ledgerBalances.size(), 1u);
            EXPECT_DOUBLE_EQ(content.ledgerBalances[0].amount, *c.amount);
            EXPECT_TRUE(content.unreadBalances.empty());
        } else {
            EXPECT_TRUE(content.ledgerBalances.empty());
            ASSERT_EQ(content.unreadBalances.size(), 1u);
            EXPECT_EQ(content.unreadBalances[0].statementAccount, u"11");
            EXPECT_EQ(content.unreadBalances[0].accountType, u"Bank");
            EXPECT_EQ(content.unreadBalances[0].amount, U(c.balance));
            EXPECT_EQ(content.unreadBalances[0].date, U(c.date));
        }
    }
}

// Some SGML writers leave out the closing tag of each transaction as well as those of its values:
// the next transaction, the end of the list or of the statement ends it. A stray closing tag
// repeats no transaction.
TEST(OfxReaderTest, TransactionsWithoutTheirClosingTagEndAtTheNext) {
    const OfxContent content =
        Read("<OFX>\n<STMTRS>\n<CURDEF>USD\n<BANKACCTFROM>\n<ACCTID>111\n</BANKACCTFROM>\n<BANKTRANLIST>\n"
             "<STMTTRN>\n<DTPOSTED>20261216000000[-5:EST]\n<TRNAMT>-12.50\n<FITID>A1\n<NAME>Corner Cafe\n"
             "<STMTTRN>\n<DTPOSTED>20261215230000[-5:EST]\n<TRNAMT>-40.00\n<FITID>A2\n"
             "</BANKTRANLIST>\n<LEDGERBAL>\n<BALAMT>947.50\n<DTASOF>20261216\n</LEDGERBAL>\n</STMTRS>\n"
             "<STMTRS>\n<BANKACCTFROM>\n<ACCTID>222\n</BANKACCTFROM>\n<BANKTRANLIST>\n"
             "<STMTTRN>\n<DTPOSTED>20261216\n<TRNAMT>100.00\n<FITID>B1\n</STMTTRN>\n</STMTTRN>\n"
             "<STMTTRN>\n<DTPOSTED>20261217\n<TRNAMT>5.00\n<FITID>B2\n</STMTRS>\n</OFX>\n");
    struct Expected {
        const char16_t* account;
        const char16_t* id;
        double amount;
        double date;
    };
    const Expected expected[] = {
        {u"111", u"A1", -12.5, DateTime(2026, 12, 16)},
        {u"111", u"A2", -40, DateTime(2026, 12, 15)}, // the bank's own day, whatever its zone
        {u"222", u"B1", 100, DateTime(2026, 12, 16)},
        {u"222", u"B2", 5, DateTime(2026, 12, 17)},
    };
    ASSERT_EQ(content.records.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(content.records[i].StatementAccount, expected[i].account);
        EXPECT_EQ(content.records[i].TransactionId, expected[i].id);
        EXPECT_DOUBLE_EQ(content.records[i].Amount, expected[i].amount);
        EXPECT_EQ(content.records[i].Date, expected[i].date);
    }
    EXPECT_EQ(content.records[0].Name, u"Corner Cafe");
    EXPECT_EQ(content.records[1].Name, u"");
    EXPECT_EQ(content.recordCount, 4u);
    EXPECT_FALSE(content.truncated);
    ASSERT_EQ(content.ledgerBalances.size(), 1u);
    EXPECT_DOUBLE_EQ(content.ledgerBalances[0].amount, 947.5);
}

// Two downloads of overlapping periods put into one file: a line an earlier statement of the same
// account already lists (its FITID and amount, the day posted up to kBankIdDays later) is left
// out. Within one statement every line counts, as a bank that makes its ids of day and amount
// gives two payments alike one id.
TEST(OfxReaderTest, ALineAnEarlierStatementOfTheAccountListsIsLeftOut) {
    // One transaction in SGML form: FITID, day of December and amount.
    const auto line = [](const char* id, int day, const char* amount) {
        return std::string("<STMTTRN><DTPOSTED>202612") + (day < 10 ? "0" : "") + std::to_string(day) +
               "<TRNAMT>" + amount + "<FITID>" + id + "</STMTTRN>\n";
    };
    const auto statement = [](const char* aggregate, const char* account, const std::string& lines) {
        const std::string from = std::string(aggregate) == "CCSTMTRS" ? "CCACCTFROM" : "BANKACCTFROM";
        return std::string("<") + aggregate + "><" + from + "><ACCTID>" + account + "</" + from +
               "><BANKTRANLIST>\n" + lines + "</BANKTRANLIST></" + aggregate + ">\n";
    };
    struct Case {
        const char* name;
        std::string statements;
        std::vector<double> kept; // the amounts of the records, in file order
        std::size_t repeated;
    };
    const Case cases[] = {
        {"overlapping periods of one account",
         statement("STMTRS", "1", line("X1", 10, "-5.00") + line("X2", 12, "-6.00")) +
             statement("STMTRS", "1", line("X2", 12, "-6.00") + line("X3", 20, "-7.00")),
         {-5, -6, -7},
         1},
        {"the same download twice, card statements",
         statement("CCSTMTRS", "4111", line("C1", 3, "-12.50")) +
             statement("CCSTMTRS", "4111", line("C1", 3, "-12.50")),
         {-12.5},
         1},
        {"two payments alike under one id in each statement",
         statement("STMTRS", "1", line("H", 5, "-2.00") + line("H", 5, "-2.00")) +
             statement("STMTRS", "1", line("H", 5, "-2.00") + line("H", 5, "-2.00") + line("H", 5, "-2.00")),
         {-2, -2, -2},
         2},
        {"one statement's own lines alike are all kept",
         statement("STMTRS", "1", line("H", 5, "-2.00") + line("H", 5, "-2.00")),
         {-2, -2},
         0},
        {"the same id in another account",
         statement("STMTRS", "1", line("X1", 10, "-5.00")) +
             statement("STMTRS", "2", line("X1", 10, "-5.00")),
         {-5, -5},
         0},
        {"two cards without an account number",
         statement("CCSTMTRS", "", line("1", 10, "-5.00")) +
             statement("CCSTMTRS", "", line("1", 10, "-5.00")),
         {-5, -5},
         0},
        {"a bank account and a card of one number",
         statement("STMTRS", "1", line("X1", 10, "-5.00")) +
             statement("CCSTMTRS", "1", line("X1", 10, "-5.00")),
         {-5, -5},
         0},
        {"the same id with another amount",
         statement("STMTRS", "1", line("X1", 10, "-5.00")) +
             statement("STMTRS", "1", line("X1", 10, "-5.50")),
         {-5, -5.5},
         0},
        {"pending in the first download, posted two days later in the second",
         statement("STMTRS", "1", line("P1", 10, "-42.90") + line("X2", 11, "-1.00")) +
             statement("STMTRS", "1", line("X2", 11, "-1.00") + line("P1", 12, "-42.90")),
         {-42.9, -1},
         2},
        {"as many days apart as an id may move, and a day further",
         statement("STMTRS", "1", line("P1", 1, "-3.00") + line("P2", 1, "-4.00")) +
             statement("STMTRS", "1",
                       line("P1", 1 + kBankIdDays, "-3.00") + line("P2", 2 + kBankIdDays, "-4.00")),
         {-3, -4, -4},
         1},
        {"a weekly payment under an id used again",
         statement("STMTRS", "1", line("1", 3, "-9.99")) + statement("STMTRS", "1", line("1", 10, "-9.99")),
         {-9.99, -9.99},
         0},
        {"an earlier line goes to the later line of its own day first",
         statement("STMTRS", "1", line("P1", 12, "-7.00")) +
             statement("STMTRS", "1", line("P1", 10, "-7.00") + line("P1", 12, "-7.00")),
         {-7, -7},
         1},
        {"a line posted later in a third download",
         statement("STMTRS", "1", line("P1", 10, "-8.00")) +
             statement("STMTRS", "1", line("P1", 12, "-8.00")) +
             statement("STMTRS", "1", line("P1", 12, "-8.00")),
         {-8},
         2},
        {"lines without an id",
         statement("STMTRS", "1", "<STMTTRN><DTPOSTED>20261210<TRNAMT>-5</STMTTRN>") +
             statement("STMTRS", "1", "<STMTTRN><DTPOSTED>20261210<TRNAMT>-5</STMTTRN>"),
         {-5, -5},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OfxContent content = ReadStatements(c.statements);
        EXPECT_EQ(Each(content, &ImportTransactionInfo::Amount), c.kept);
        EXPECT_EQ(content.repeatedLines, c.repeated);
        EXPECT_EQ(content.recordCount, c.kept.size());
    }
}

// A card line pending in one statement of the file and posted in another of the same account under
// its FITID at another amount: every line is kept, and the one of the earlier day is held with the
// amount the other was posted at. Days apart only where the ids are the bank's own for each line.
TEST(OfxReaderTest, ALinePendingInOneStatementAndPostedInAnotherIsHeldWithThePostedAmount) {
    const auto line = [](const char* id, int day, const char* amount) {
        return std::string("<STMTTRN><DTPOSTED>202612") + (day < 10 ? "0" : "") + std::to_string(day) +
               "<TRNAMT>" + amount + "<FITID>" + id + "\n";
    };
    const auto card = [](const char* account, const std::string& lines) {
        return std::string("<CCSTMTRS><CCACCTFROM><ACCTID>") + account + "</CCACCTFROM><BANKTRANLIST>\n" +
               lines + "</BANKTRANLIST></CCSTMTRS>\n";
    };
    using Held = std::optional<double>;
    const struct {
        const char* name;
        std::string statements;
        std::vector<Held> held; // per record, in file order
    } cases[] = {
        {"pending, then posted two days later",
         card("4111", line("7C1F", 15, "-49.90")) + card("4111", line("7C1F", 17, "-50.00")),
         {-50.0, {}}},
        {"the posted statement first in the file",
         card("4111", line("7C1F", 17, "-50.00")) + card("4111", line("7C1F", 15, "-49.90")),
         {{}, -50.0}},
        {"pending in two downloads before it posts",
         card("4111", line("7C1F", 14, "-49.90")) + card("4111", line("7C1F", 15, "-49.95")) +
             card("4111", line("7C1F", 17, "-50.00")),
         {-49.95, -50.0, {}}},
        {"one statement's own lines under one id",
         card("4111", line("7C1F", 15, "-49.90") + line("7C1F", 17, "-50.00")),
         {{}, {}}},
        {"another account",
         card("4111", line("7C1F", 15, "-49.90")) + card("4222", line("7C1F", 17, "-50.00")),
         {{}, {}}},
        {"further apart than an id may move",
         card("4111", line("7C1F", 10, "-49.90")) + card("4111", line("7C1F", 11 + kBankIdDays, "-50.00")),
         {{}, {}}},
        {"ids counting each statement's lines, days apart",
         card("4111", line("1", 10, "-49.90") + line("2", 11, "-8.00")) +
             card("4111", line("1", 12, "-50.00") + line("2", 13, "-3.00")),
         {{}, {}, {}, {}}},
        {"ids counting each statement's lines, on one day",
         card("4111", line("1", 12, "-49.90")) + card("4111", line("1", 12, "-50.00")),
         {-50.0, {}}},
        {"an id written for two lines of one statement",
         card("4111", line("X", 10, "-49.90") + line("X", 11, "-5.00")) +
             card("4111", line("X", 12, "-50.00")),
         {{}, {}, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Each(ReadStatements(c.statements), &ImportTransactionInfo::PostedLater), c.held);
    }
}

// Some banks write a statement's amounts without their signs and tell the way of the money by the
// type alone. Where no amount of a statement is below zero, its debits, checks, fees and service
// charges are money out; a statement that signs its amounts is read as it stands.
TEST(OfxReaderTest, AStatementWithoutSignsTakesTheWayOfItsMoneyFromTheTypes) {
    const auto line = [](const char* type, const char* amount) {
        return std::string("<STMTTRN><TRNTYPE>") + type + "<DTPOSTED>20261210<TRNAMT>" + amount +
               "</STMTTRN>\n";
    };
    const auto card = [](const std::string& lines) {
        return "<CCSTMTRS><CCACCTFROM><ACCTID>4111</CCACCTFROM><BANKTRANLIST>\n" + lines +
               "</BANKTRANLIST></CCSTMTRS>\n";
    };
    struct Case {
        const char* name;
        std::string statements;
        std::vector<double> amounts;
    };
    const Case cases[] = {
        {"a card statement without signs",
         card(line("DEBIT", "5.55") + line("CREDIT", "20.00") + line("FEE", "1.50") + line("SRVCHG", "2") +
              line("CHECK", "10") + line("debit", "3")),
         {-5.55, 20, -1.5, -2, -10, -3}},
        {"a kind that can go either way keeps its figure",
         card(line("POS", "5.00") + line("DEBIT", "1")),
         {5, -1}},
        {"a statement that signs its amounts stands",
         card(line("DEBIT", "-5.55") + line("DEBIT", "3.00") + line("CREDIT", "20.00")),
         {-5.55, 3, 20}},
        {"each statement by its own amounts",
         card(line("DEBIT", "5")) + card(line("DEBIT", "-1") + line("DEBIT", "2")),
         {-5, -1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OfxContent content = ReadStatements(c.statements);
        std::vector<uint8_t> expectedKinds;
        for (const double amount : c.amounts)
            expectedKinds.push_back(amount >= 0 ? 1 : 0);
        EXPECT_EQ(Each(content, &ImportTransactionInfo::Amount), c.amounts);
        EXPECT_EQ(Each(content, &ImportTransactionInfo::Kind), expectedKinds);
    }
}
