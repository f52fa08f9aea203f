// Opening a data-base file: signature and version checks, the conversion of files older than
// version 400, loading, and the upgrade of versions 400 to 439 with a copy of the former file.
#include <cerrno>

#include "BuiltInCurrencies.h"
#include "DataBase.h"
#include "FileReplace.h"

DataBaseResult TDataBase::Open(const std::filesystem::path& fileName) {
    (void)Close(true); // without saving, closing cannot fail
    Clear();           // a load fills an empty store
    report_ = {};
    // Only a plain file is a data-base file.
    report_.error = tavix::RegularFileError(fileName);
    if (report_.error != 0) return DataBaseResult::FileError;
    auto in = std::make_unique<tavix::InputStream>();
    if (!in->Open(fileName)) {
        if (in->Busy()) return DataBaseResult::Locked;
        report_.error = errno;
        return DataBaseResult::FileError;
    }

    uint32_t version = 0;
    uint8_t code = ReadFileHeader(*in, dataBaseHeader, version);
    if (code == kPrefixConvert) code = ConvertOlderFile(in, fileName, version);
    if (code != kPrefixCurrent && code != kPrefixUpgrade) {
        Clear(); // nothing of a refused file stays, not even its header record
        return code == kPrefixConvert ? DataBaseResult::ConversionFailed : static_cast<DataBaseResult>(code);
    }
    // The copy is made before anything is loaded, so an upgrade never starts without it.
    if (code == kPrefixUpgrade) {
        const tavix::TReplaceResult copied =
            tavix::CopyStreamToFile(*in, tavix::AppendToFileName(fileName, ".backup"));
        if (!copied) {
            report_.error = copied.error;
            Clear();
            return DataBaseResult::BackupFailed;
        }
    }

    BeginUndoStep(tavix::kUndoImport);
    TTextSlots slots{};
    if (ReadBody(*in, version, TBodyMode::Load) != DataBaseResult::Done ||
        !ReadTextSlots(*in, version, slots) || tavix::FileStepFails(tavix::TFileStep::Read)) {
        // A damaged body never opens: saving what was read of it would destroy the rest.
        Clear();
        return DataBaseResult::NotDataBase;
    }
    textSlots = slots;
    tavix::RaiseLastEntryId(largestIdRead_);
    // The file that was read, not the one the path names by now: a saver may have renamed its
    // new file over the path meanwhile, and a later plain save must see that work as not yet
    // merged.
    diskKnown_ = tavix::ReadFileIdentity(*in, disk_);
    // What the file holds, for a save to tell whether anything changed since.
    contentKnown_ = diskKnown_ && in->Seek(0) &&
                    in->Read(prefixAtDisk_.data(), static_cast<int32_t>(prefixAtDisk_.size())) ==
                        static_cast<int32_t>(prefixAtDisk_.size());
    changesAtDisk_ = ChangeCount();
    in.reset();
    fileName_ = fileName;
    open_ = true;
    if (diskKnown_) diskBase_.Keep(fileName_, disk_);

    if (code == kPrefixUpgrade) {
        if (version < kFirstVersionWithAllCurrencies) AddFurtherBuiltInCurrencies();
        if (version < kFirstCompressedVersion) dataBaseHeader.firstDayOfWeek = settings_.firstDayOfWeek;
    }
    // What was loaded and upgraded is not the user's to undo.
    DropUndoStep();

    ClearBalanceCache();
    // What a sync service kept of another computer's save beside the file.
    MergeConflictCopies(fileName_);
    RebuildExRateCache();
    RefreshSchedules();
    BuildAdministrator();
    return code == kPrefixCurrent ? DataBaseResult::Done : DataBaseResult::Upgraded;
}

uint8_t TDataBase::ConvertOlderFile(std::unique_ptr<tavix::InputStream>& in,
                                    const std::filesystem::path& fileName, uint32_t& version) {
    const std::filesystem::path oldCopy = tavix::AppendToFileName(fileName, ".backup.old");
    const tavix::TReplaceResult copied = tavix::CopyStreamToFile(*in, oldCopy);
    if (!copied) {
        report_.error = copied.error;
        return ResultByte(DataBaseResult::BackupFailed);
    }
    in.reset();

    tavix::InputStream old;
    if (!old.Open(oldCopy)) {
        report_.error = errno;
        return ResultByte(DataBaseResult::ConversionFailed);
    }
    // The file is replaced only by a complete conversion; until then it keeps its former bytes.
    const tavix::TReplaceResult converted =
        tavix::ReplaceFileAtomically(fileName, [&](tavix::IOutputStream& out) {
            return ConvertOldDataBase(old, out, settings_.legacyCodePage, settings_.firstDayOfWeek);
        });
    if (!converted) {
        report_.error = converted.error;
        return ResultByte(DataBaseResult::ConversionFailed);
    }

    in = std::make_unique<tavix::InputStream>();
    if (!in->Open(fileName)) {
        report_.error = errno;
        return ResultByte(DataBaseResult::ConversionFailed);
    }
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
