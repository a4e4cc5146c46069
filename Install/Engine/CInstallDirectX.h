#pragma once
// The DirectX run-time components the product's video code loads: their setup program
// ("d3dx943.exe") runs when "d3dx9_43.dll" is missing from the system folder.

#include "Install/Engine/IInstallDependency.h"

class CDependencyInstaller;

class CInstallDirectX : public IInstallDependency {
public:
    explicit CInstallDirectX(CDependencyInstaller& installer) : installer_(installer) {}
    bool Install() override;
    bool ContinueOnFailure() override { return true; }

private:
    CDependencyInstaller& installer_;
};
