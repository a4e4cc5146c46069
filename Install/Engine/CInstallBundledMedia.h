#pragma once
// The sample media a distribution may bring along: copied into the install folder's "Media\"
// under the check-version rules; a "Playlist.mpl" there becomes the product's start-up media.

#include "Install/Engine/IInstallDependency.h"

class CDependencyInstaller;

class CInstallBundledMedia : public IInstallDependency {
public:
    explicit CInstallBundledMedia(CDependencyInstaller& installer) : installer_(installer) {}
    bool Install() override;
    bool ContinueOnFailure() override { return true; }

private:
    CDependencyInstaller& installer_;
};
