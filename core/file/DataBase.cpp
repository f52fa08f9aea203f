// The data-base object's life and the holder that owns the one instance of the process.
#include "DataBase.h"
#include <algorithm>

namespace {

std::unique_ptr<CBaseContainer>& Holder() {
    static std::unique_ptr<CBaseContainer> holder;
    return holder;
}

} // namespace

TDataBase::TDataBase() = default;

// Nothing is written here: whoever wanted the data saved has saved it.
TDataBase::~TDataBase() {
    (void)Close(true); // without saving, closing cannot fail
}

void TDataBase::SetFirstDayOfWeek(uint8_t day) {
    dataBaseHeader.firstDayOfWeek = std::min<uint8_t>(day, 6);
    dataBaseHeader.stamp = tavix::NextStampAfter(dataBaseHeader.stamp);
}

CBaseContainer::CBaseContainer() : owned_(std::make_unique<TDataBase>()) {}

CBaseContainer::~CBaseContainer() = default;

TDataBase* CBaseContainer::Bind() {
    current_ = owned_.get();
    return current_;
}

TDataBase* GetDataBase() {
    if (!Holder()) return CreateDataBaseHolder();
    return Holder()->Current();
}

TDataBase* CreateDataBaseHolder() {
    ReleaseDataBaseHolder();
    Holder() = std::make_unique<CBaseContainer>();
    return Holder()->Bind();
}

void ReleaseDataBaseHolder() {
    Holder().reset();
}
