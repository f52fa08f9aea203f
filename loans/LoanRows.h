#pragma once
// The rows of the Loans panel, built without any widget from the loans and figures of the loan
// calculation: the debtors, creditors and Total rows, groups by a reference, one row per loan with
// its cells, the sums in the view currency, and the order of a header click. The panel owns one and
// hands it its tree.

#include "Transactionstreeutils.h"

#include "Loan.h"
#include "Transaction.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class ImageList;
class TDataBase;

// Column tags of the loans list.
enum LoanColumn : int {
    kLoanColName = 0,
    kLoanColComment = 1,
    kLoanColToRepay = 2,
    kLoanColPaid = 3,
    kLoanColRemainder = 4,
    kLoanColProgress = 5,
    kLoanColDueDate = 6,
    kLoanColDate = 7,
    kLoanColAmount = 8,
    kLoanColInterest = 9,
    kLoanColCategory = 10,
    kLoanColFamilyMember = 11,
    kLoanColPayee = 12,
    kLoanColProject = 13,
    kLoanColTags = 14,
    kLoanColAccess = 15,
    kLoanColOwner = 16,
};
inline constexpr int kLoanColumnCount = 17;

// Keys of the fixed rows.
enum LoanRowKey : std::uint64_t { kLoanKeyDebtors = 1, kLoanKeyCreditors = 2, kLoanKeyTotal = 5 };

// Pictures of the loans' image list.
enum LoanIcon : int {
    kLoanIconDebtor = 0,
    kLoanIconCreditor = 1,
    kLoanIconHidden = 2,
    kLoanIconReadOnly = 3
};

struct TLoanRowOptions {
    bool sections = true;
    bool total = true;
    bool byCategory = true;
    bool byFamilyMember = false;
    bool byPayee = false;
    bool byProject = false;
};

class TLoanRows {
public:
    // Rebuilds the rows in place from the loans of the calculation, in their order; the loans'
    // transaction lists move into LoanTransactions.
    void Rebuild(TVTNodeTree& tree, TDataBase& db, std::vector<tavix::TLoan>& loans);
    // The order of a header click or a rebuild: the tree's sort column and direction.
    static void SortTree(TVTNodeTree& tree);

    TLoanRowOptions Options;
    std::uint64_t ViewCurrency = 0;
    std::u16string SearchText; // upper-cased; empty: every loan
    const ImageList* CategoryIcons = nullptr;
    const ImageList* LoanIcons = nullptr;

    std::u16string DebtorsText = u"Debtors";
    std::u16string CreditorsText = u"Credits taken";
    std::u16string TotalText = u"Total";
    std::u16string OnceText = u"Once";
    std::u16string AnnualText = u"Annual";
    std::u16string MonthsText = u"Months";
    std::u16string AdministratorText = u"Administrator";

    // The transactions of every loan row kept by the last rebuild.
    std::unordered_map<std::uint64_t, std::vector<tavix::TTransaction>> LoanTransactions;
    // The fixed rows of the last rebuild, or null.
    TVTNode* DebtorsNode = nullptr;
    TVTNode* CreditorsNode = nullptr;
    TVTNode* TotalNode = nullptr;

private:
    void AddSectionRows(TVTNodeTree& tree);
    void AddLoanNode(TVTNodeTree& tree, tavix::TLoan& loan);
    void FillLoanCells(VTUtils::VTRow& row, const tavix::TLoan& loan);
    void SetReferenceCell(VTUtils::VTRow& row, int tag, std::uint64_t id, VTUtils::TCategoryCache& cache);
    void SetFigureCells(VTUtils::VTRow& row, double toRepay, double paid, double remainder,
                        std::uint64_t currency, bool negativeFlag);
    void FillTotalRow(TVTNodeTree& tree);

    TDataBase* db_ = nullptr;
    VTUtils::TCategoryCache categories_;
    VTUtils::TCategoryCache references_;
    std::unordered_map<std::uint64_t, long double> rates_;
};
