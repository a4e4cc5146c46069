#pragma once
// "PackageInstaller.exe /RegFileAssociations": associates the file types the installer stored in
// the product's settings (HKEY_CURRENT_USER "Software\Orvane\<name form 3>\Properties", value
// "File Associations - Selected Media Types", extensions joined with ";") with the product, by the
// rules the installer's association writer follows: each extension's ProgID (the product's class,
// which opens the file through the launcher), another program's values kept in backup values
// beside them. The extensions this program associated before ("File Associations - Applied Media
// Types", its own record) that are no longer chosen are given back: the backups return, or the
// product's values go. The shell is told once at the end. Every write is recorded in the product
// calls log, a failed one with the system's error text. The names come from ProductInfo.ini beside
// the program ([Product] Name0, Name3, Version, DocumentExtension). Exit code 0; 1 without a
// product description.

int RegFileAssociations();
