#pragma once
// Makes the file loader the reader of LoadTextFile (and so of the XML reader): a fresh loader per
// file, with no size limit and no wait message.

void InstallFileLoaderTextReader();
