/*
 * Builds the file-type catalogue at most once: the first Get, under the lock, asks the factory for
 * sources, loads from them, and logs and reports a failure. Every later Get returns the stored
 * result, which is null after a failure. Process holds the single process-wide holder built on the
 * product's sources.
 */
#include "Install/Associations/CCatalogueHolder.h"

#include "Core/Text/OvLog.h"
#include "Install/Associations/CProductCatalogueSources.h"

CCatalogueHolder::CCatalogueHolder(SourcesFactory sources, FailureHandler onFailure)
    : sources_(std::move(sources)), onFailure_(std::move(onFailure))
{
}

const CFileTypeCatalogue* CCatalogueHolder::Get()
{
    OvLockGuard guard(lock_);
    // tried_ is set before the build, so a failed build is never retried and the failure handler
    // runs at most once.
    if (!tried_) {
        tried_ = true;
        ++builds_;
        CCatalogueFault fault;
        std::unique_ptr<ICatalogueSources> sources = sources_ ? sources_() : nullptr;
        if (sources) {
            catalogue_ = CFileTypeCatalogue::Load(*sources, fault);
        } else {
            // A missing factory, or one that returns null, is reported like a failed load.
            fault.place = L"sources";
            fault.fault = L"none given";
        }
        if (!catalogue_) {
            OvLogWrite(L"CCatalogueHolder::Get", L"No file-type catalogue: " + fault.LogText());
            if (onFailure_) onFailure_(fault);
        }
    }
    return catalogue_.get();
}

CCatalogueHolder& CCatalogueHolder::Process()
{
    // A function-local static, so it is built on first call, and that happens once even with
    // concurrent callers.
    static CCatalogueHolder holder([] { return std::unique_ptr<ICatalogueSources>(new CProductCatalogueSources()); });
    return holder;
}

void CCatalogueHolder::SetProcessFailureHandler(FailureHandler onFailure)
{
    CCatalogueHolder& holder = Process();
    // The handler is swapped under the same lock Get uses, so a build in progress sees either the
    // old handler or the new one.
    OvLockGuard guard(holder.lock_);
    holder.onFailure_ = std::move(onFailure);
}
