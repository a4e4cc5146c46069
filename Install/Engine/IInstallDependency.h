#pragma once
// Something the product needs besides its own files, installed by the dependency step before the
// install run.

struct IInstallDependency {
    virtual ~IInstallDependency() = default;
    // True when the dependency is in place (or not needed).
    virtual bool Install() = 0;
    // Whether the installation goes on when Install fails.
    virtual bool ContinueOnFailure() = 0;
};
