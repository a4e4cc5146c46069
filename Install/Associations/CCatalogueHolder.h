#pragma once
// Builds a file-type catalogue once, on first use, under its own lock: the first caller builds
// it inside the lock and publishes it; later callers take the lock only to read the pointer.
// A catalogue that cannot be read is reported once to the failure handler; later calls give null.

#include "Core/Base/OvLock.h"
#include "Install/Associations/CFileTypeCatalogue.h"

#include <functional>
#include <memory>

class CCatalogueHolder {
public:
    using SourcesFactory = std::function<std::unique_ptr<ICatalogueSources>()>;
    using FailureHandler = std::function<void(const CCatalogueFault&)>;

    explicit CCatalogueHolder(SourcesFactory sources, FailureHandler onFailure = nullptr);
    CCatalogueHolder(const CCatalogueHolder&) = delete;
    CCatalogueHolder& operator=(const CCatalogueHolder&) = delete;

    const CFileTypeCatalogue* Get();
    // How many times a build was started (0 or 1).
    int Builds() const { return builds_; }

    // The process-wide holder: the product's sources; the failure handler set by the installer
    // (it shows the fatal message and ends the process), else the fault is only logged.
    static CCatalogueHolder& Process();
    static void SetProcessFailureHandler(FailureHandler onFailure);

private:
    OvLock lock_;
    SourcesFactory sources_;
    FailureHandler onFailure_;
    std::unique_ptr<CFileTypeCatalogue> catalogue_;
    bool tried_ = false;
    int builds_ = 0;
};
