// Opening a data-base file: signature and version checks, the conversion of files older than
// version 400, loading, and the upgrade of versions 400 to 439 with a copy of the former file.
#include <system_error>

#include "BuiltInCurrencies.h"
#include "DataBase.h"
#include "FileReplace.h"

namespace {

// Only a plain file is a data-base file; a folder, a pipe or a device would open and then fail
// or block while being read.
bool IsRegularFile(const std::filesystem::path& fileName) {
    std::error_code error;
    return std::filesystem::is_regular_file(fileName, error);
}

} // namespace

DataBaseResult TDataBase::Open(const std::filesystem::path& fileName) {
    (void)Close(true); // without saving, closing cannot fail
    Clear();           // a load fills an empty store
    if (!IsRegularFile(fileName)) return DataBaseResult::FileError;
    auto in = std::make_unique<tavix::InputStream>();
    if (!in->Open(fileName)) return in->Busy() ? DataBaseResult::Locked : DataBaseResult::FileError;

    uint32_t version = 0;
    uint8_t code = ReadFileHeader(*in, dataBaseHeader, version);
    if (code == kPrefixConvert) code = ConvertOlderFile(in, fileName, version);
    if (code != kPrefixCurrent && code != kPrefixUpgrade) {
        Clear(); // nothing of a refused file stays, not even its header record
        return code == kPrefixConvert ? DataBaseResult::ConversionFailed : static_cast<DataBaseResult>(code);
    }
    // The copy is made before anything is loaded, so an upgrade never starts without it.
    if (code == kPrefixUpgrade &&
        !tavix::CopyStreamToFile(*in, tavix::AppendToFileName(fileName, ".backup"))) {
        Clear();
        return DataBaseResult::BackupFailed;
    }

    BeginUndoStep(tavix::kUndoImport);
    TTextSlots slots{};
    if (ReadBody(*in, version, TBodyMode::Load) != DataBaseResult::Done ||
        !ReadTextSlots(*in, version, slots)) {
        // A damaged body never opens: saving what was read of it would destroy the rest.
        Clear();
        return DataBaseResult::NotDataBase;
    }
    textSlots = slots;
    tavix::RaiseLastEntryId(largestIdRead_);
    // Read while the file is held: a plain save later tells from it whether another writer came.
    diskKnown_ = tavix::ReadFileIdentity(fileName, disk_);
    in.reset();
    fileName_ = fileName;
    open_ = true;

    if (code == kPrefixUpgrade) {
        if (version < kFirstVersionWithAllCurrencies) AddFurtherBuiltInCurrencies();
        if (version < kFirstCompressedVersion) dataBaseHeader.firstDayOfWeek = settings_.firstDayOfWeek;
    }
    // What was loaded and upgraded is not the user's to undo.
    DropUndoStep();

    ClearBalanceCache();
    RebuildExRateCache();
    RefreshSchedules();
    BuildAdministrator();
    return code == kPrefixCurrent ? DataBaseResult::Done : DataBaseResult::Upgraded;
}

uint8_t TDataBase::ConvertOlderFile(std::unique_ptr<tavix::InputStream>& in,
                                    const std::filesystem::path& fileName, uint32_t& version) {
    const std::filesystem::path oldCopy = tavix::AppendToFileName(fileName, ".backup.old");
    if (!tavix::CopyStreamToFile(*in, oldCopy)) return ResultByte(DataBaseResult::BackupFailed);
    in.reset();

    tavix::InputStream old;
    if (!old.Open(oldCopy)) return ResultByte(DataBaseResult::ConversionFailed);
    // The file is replaced only by a complete conversion; until then it keeps its former bytes.
    const bool converted = tavix::ReplaceFileAtomically(fileName, [&](tavix::IOutputStream& out) {
        return ConvertOldDataBase(old, out, settings_.legacyCodePage, settings_.firstDayOfWeek);
    });
    if (!converted) return ResultByte(DataBaseResult::ConversionFailed);

    in = std::make_unique<tavix::InputStream>();
    if (!in->Open(fileName)) return ResultByte(DataBaseResult::ConversionFailed);
    return ReadFileHeader(*in, dataBaseHeader, version);
}

void TDataBase::AddFurtherBuiltInCurrencies() {
    for (int row = tavix::kMainCurrencyCount; row < tavix::kBuiltInCurrencyCount; ++row) {
        auto currency = tavix::MakeBuiltInCurrency(row, /*shown=*/false, /*updateRate=*/false);
        (void)AddEntry(currency,
                       tavix::BuiltInCurrencyId(row)); // an id the file already uses keeps its entry
    }
}

void TDataBase::BuildAdministrator() {
    administrator_ = tavix::TUser();
    administrator_.password = GetPassword();
    administrator_.passwordHint = GetCustomFieldName(4);
    administrator_.defaultCurrencyId = dataBaseHeader.defaultCurrencyId;
    administrator_.lastAccountId = dataBaseHeader.defaultAccountId;
    administrator_.periodStart = dataBaseHeader.periodStart;
    administrator_.periodEnd = dataBaseHeader.periodEnd;
}
