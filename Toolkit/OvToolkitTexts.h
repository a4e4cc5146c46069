#pragma once
// The fixed user-visible texts of the toolkit's controls. Code passes them through TranslateText
// before use; end-to-end tests read this file. One definition a line, in this form:
//     inline constexpr wchar_t kName[] = L"Text";

// A link that cannot be opened (the target follows)
inline constexpr wchar_t kToolkitTitleInformation[] = L"Information";
inline constexpr wchar_t kToolkitTextCantOpenLink[] = L"Can't open link:\r\n\r\n";

// The folder chooser
inline constexpr wchar_t kToolkitCaptionBrowse[] = L"Browse";
inline constexpr wchar_t kToolkitTitleSelectPath[] = L"Select Path";
inline constexpr wchar_t kToolkitTitleSelectFilename[] = L"Select Filename";

// The wizard's button bar
inline constexpr wchar_t kToolkitCaptionBack[] = L"< Back";
inline constexpr wchar_t kToolkitCaptionNext[] = L"Next >";
inline constexpr wchar_t kToolkitCaptionFinish[] = L"Finish";
inline constexpr wchar_t kToolkitCaptionCancel[] = L"Cancel";
