/*
 * Supplies string constants, so that code reading a window description and code comparing with it
 * share one spelling. The constants are inline, so any number of source files can include them
 * without defining a symbol twice. Each is a plain character pointer: comparing two of them, or
 * one with a literal, by == compares addresses, not text, so a text comparison that ignores case
 * is needed. The spellings are part of the description format, and changing one makes existing
 * descriptions that use the old word stop matching.
 */
#pragma once
// The vocabulary of the XML window description: element names, the settings (child
// elements) and the XML attributes of control elements, and the values they compare with.
// Names compare ignoring case wherever they are read.

// Elements at the level of windows and files.
inline constexpr const char* kElementGui = "GUI";
inline constexpr const char* kElementInclude = "Include";
inline constexpr const char* kElementSecondary = "Secondary";
inline constexpr const char* kElementProperties = "PROPERTIES";
inline constexpr const char* kElementData = "DATA";
inline constexpr const char* kElementColumns = "COLUMNS";
inline constexpr const char* kElementItemImages = "ItemImages";

// Control elements (the control kinds' table, ControlKinds.cpp, gives the kind of each).
inline constexpr const char* kElementButton = "Button";
inline constexpr const char* kElementGauge = "GAUGE";
inline constexpr const char* kElementStaticBox = "StaticBox";
inline constexpr const char* kElementComboBox = "ComboBox";
inline constexpr const char* kElementStaticText = "StaticText";
// This word is also the tail of "AviWindow", just as "ListBox" is the tail of "ImageListBox".
// Element names therefore have to be compared whole; a search for a part of the name would take
// one control for another.
inline constexpr const char* kElementWindow = "Window";
inline constexpr const char* kElementSplitter = "Splitter";
inline constexpr const char* kElementRadioButton = "RadioButton";
inline constexpr const char* kElementIPAddressBox = "IPAddressBox";
inline constexpr const char* kElementEditBox = "EditBox";
inline constexpr const char* kElementCheckBox = "CheckBox";
inline constexpr const char* kElementTree = "Tree";
inline constexpr const char* kElementListBox = "ListBox";
inline constexpr const char* kElementMenu = "MENU";
inline constexpr const char* kElementImageListBox = "ImageListBox";
inline constexpr const char* kElementGrid = "Grid";
inline constexpr const char* kElementAviWindow = "AviWindow";

// XML attributes of the element tags.
inline constexpr const char* kXmlId = "ID";
inline constexpr const char* kXmlType = "TYPE";
inline constexpr const char* kXmlDefault = "DEFAULT";
inline constexpr const char* kXmlFormat = "FORMAT";
inline constexpr const char* kXmlEditBoxId = "EDITBOXID";
inline constexpr const char* kXmlRootName = "ROOTNAME";

// Values of TYPE, FORMAT and ID that change what is made.
inline constexpr const char* kTypeManufacturer = "MANUFACTURER";
inline constexpr const char* kTypePrinter = "PRINTER";
// "PRINTER" is the start of this value and of "PRINTERBROWSE", and "COMPUTER" is the start of
// "COMPUTERBROWSE". A comparison limited to the length of the shorter word would accept the longer
// ones too.
inline constexpr const char* kTypePrinterEx = "PRINTEREX";
inline constexpr const char* kTypeCustom = "CUSTOM";
inline constexpr const char* kTypeScript = "SCRIPT";
inline constexpr const char* kTypeComputer = "COMPUTER";
inline constexpr const char* kTypeDirBrowse = "DIRBROWSE";
inline constexpr const char* kTypeFileBrowse = "FILEBROWSE";
inline constexpr const char* kTypePrinterBrowse = "PRINTERBROWSE";
inline constexpr const char* kTypeComputerBrowse = "COMPUTERBROWSE";
// The mixed capitals of this value and the next make no difference to matching, because "LANGUAGE"
// and "Language" are equal when case is ignored. A new value must therefore differ from the others
// of its group by more than its capitals.
inline constexpr const char* kTypeLanguage = "Language";
inline constexpr const char* kTypeLangMismatch = "LangMismatch";
inline constexpr const char* kFormatNonSimple = "NONSIMPLE";
inline constexpr const char* kMainWindowId = "MAIN";
inline constexpr const char* kRootTemplate = "ROOT";
inline constexpr const char* kMaskSubnet = "Subnet";

// Settings (child elements of a control element).
inline constexpr const char* kAttrPosition = "POSITION";
inline constexpr const char* kAttrBgColor = "BGCOLOR";
inline constexpr const char* kAttrFgColor = "FGCOLOR";
inline constexpr const char* kAttrSize = "SIZE";
inline constexpr const char* kAttrStyle = "STYLE";
inline constexpr const char* kAttrExStyle = "EXSTYLE";
inline constexpr const char* kAttrMode = "MODE";
inline constexpr const char* kAttrSash = "SASH";
inline constexpr const char* kAttrImageDir = "IMAGEDIR";
inline constexpr const char* kAttrImageException = "IMAGEEXCEPTION";
inline constexpr const char* kAttrListSize = "LISTSIZE";
inline constexpr const char* kAttrButtonTextPosition = "BUTTONTEXTPOSITION";
inline constexpr const char* kAttrButtonFocusRect = "BUTTONFOCUSRECT";
inline constexpr const char* kAttrButtonColorFace = "BUTTONCOLORFACE";
inline constexpr const char* kAttrButtonColorFocus = "BUTTONCOLORFOCUS";
inline constexpr const char* kAttrButtonColorShadow = "BUTTONCOLORSHADOW";
inline constexpr const char* kAttrButtonColorOutline = "BUTTONCOLOROUTLINE";
inline constexpr const char* kAttrButtonColorAll = "BUTTONCOLORALL";
inline constexpr const char* kAttrMouseOverFocus = "MOUSEOVERFOCUS";
inline constexpr const char* kAttrForceHtml = "FORCEHTML";
inline constexpr const char* kAttrMaxSize = "MAXSIZE";
inline constexpr const char* kAttrMask = "MASK";
inline constexpr const char* kAttrFocusDotOnly = "FOCUSDOTONLY";
inline constexpr const char* kAttrSkipHighlight = "SKIPHIGHLIGHT";
// "IMAGE" also begins "IMAGEDIR" and "IMAGEEXCEPTION", as "CAPTION" and "FUNCTION" begin longer
// settings below. The same rule of comparing whole names applies here.
inline constexpr const char* kAttrImage = "IMAGE";
inline constexpr const char* kAttrButtonUpImage = "BUTTONUPIMAGE";
inline constexpr const char* kAttrButtonDownImage = "BUTTONDOWNIMAGE";
inline constexpr const char* kAttrButtonDisabledImage = "BUTTONDISABLEDIMAGE";
inline constexpr const char* kAttrButtonFocusImage = "BUTTONFOCUSIMAGE";
inline constexpr const char* kAttrTextFile = "TEXTFILE";
inline constexpr const char* kAttrTitle = "TITLE";
inline constexpr const char* kAttrCaption = "CAPTION";
inline constexpr const char* kAttrCaptionClicked = "CAPTIONCLICKED";
inline constexpr const char* kAttrCaptionSelected = "CAPTIONSELECTED";
inline constexpr const char* kAttrCaptionSelectedClicked = "CAPTIONSELECTEDCLICKED";
inline constexpr const char* kAttrCaptionDisabled = "CAPTIONDISABLED";
inline constexpr const char* kAttrFileName = "FILENAME";
inline constexpr const char* kAttrFunction = "FUNCTION";
inline constexpr const char* kAttrFunctionParms = "FUNCTIONPARMS";
inline constexpr const char* kAttrWildcard = "WILDCARD";

// Folders next to the program's folder.
inline constexpr const char* kConfigFolderName = "Config";
inline constexpr const char* kImageFolderName = "Image";

// The start of every line the description's parser writes to the debug log.
inline constexpr const char* kParseLogPrefix = "Parsing GUI elements: ";
