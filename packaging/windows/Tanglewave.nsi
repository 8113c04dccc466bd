; The Windows installer, built by the Tanglewave_Installer target (cmake/Windows.cmake):
;   makensis -DVERSION=... -DPRODUCT_NAME=Tanglewave_v1-0 -DSTAGE=<staged files> -DOUTFILE=... Tanglewave.nsi
; A 64-bit installer: 32-bit Windows refuses to start it, as it would the plug-in itself.
; Silent: Tanglewave-<version>-win64-setup.exe /S [/D=<program folder>]; the uninstaller takes /S too.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include "${STAGE}\files.nsh"

!define COMPANY "Quillmark"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT_NAME}"
; The plug-in looks for its application-data folder under the program files folder first, then
; under the machine-wide application data. The installer makes the second one, with the folder
; for user presets, and never puts anything at the first: a folder there would win the search and
; users without administrator rights could not save their presets in it. ($APPDATA in the
; all-users context is the machine-wide application data, C:\ProgramData.)
!define SHARED_DATA "$APPDATA\${COMPANY}\${PRODUCT_NAME}"
!define PROGRAM_FOLDER_TO_AVOID "$PROGRAMFILES64\${COMPANY}\${PRODUCT_NAME}"

Var Vst3FolderCreated

Name "Tanglewave ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${COMPANY}\Tanglewave"
BrandingText "${COMPANY} Tanglewave ${VERSION}"

!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_LICENSE "${STAGE}\licence.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "Tanglewave"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${COMPANY}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "Tanglewave ${VERSION} installer"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Copyright 2026 ${COMPANY}; GPL-3"

Function .onInit
    SetShellVarContext all
    SetRegView 64
FunctionEnd

Function un.onInit
    SetShellVarContext all
    SetRegView 64
FunctionEnd

Function .onVerifyInstDir
    ${If} "$INSTDIR" == "${PROGRAM_FOLDER_TO_AVOID}"
        Abort
    ${EndIf}
FunctionEnd

Section "VST3 plug-in (Common Files\VST3)" SecVst3
    SectionIn RO
    ; The common VST3 folder is shared with other plug-ins: removed again only if made here.
    StrCpy $Vst3FolderCreated 0
    ${IfNot} ${FileExists} "$COMMONFILES64\VST3\*.*"
        StrCpy $Vst3FolderCreated 1
    ${EndIf}
    !insertmacro TW_INSTALL_VST3
SectionEnd

Section "Standalone program and Start-menu entry" SecStandalone
    !insertmacro TW_INSTALL_STANDALONE
    CreateDirectory "$SMPROGRAMS\${COMPANY}"
    CreateShortcut "$SMPROGRAMS\${COMPANY}\${PRODUCT_NAME}.lnk" "$INSTDIR\${TW_STANDALONE_EXE}"
SectionEnd

Section "-Program folder, user-preset folder and uninstaller"
    ${If} "$INSTDIR" == "${PROGRAM_FOLDER_TO_AVOID}"
        Abort "The program folder must not be ${PROGRAM_FOLDER_TO_AVOID}."
    ${EndIf}
    !insertmacro TW_INSTALL_PROGRAM
    ; Users may add files there (the machine-wide application data lets them by default) and
    ; keep every right on the presets they save.
    CreateDirectory "${SHARED_DATA}\Presets"

    WriteUninstaller "$INSTDIR\Uninstall.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Tanglewave ${VERSION} (VST3)"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ; A reinstall keeps the first install's record of the VST3 folder.
    ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "Vst3FolderCreated"
    ${If} $0 != 1
        WriteRegDWORD HKLM "${UNINSTALL_KEY}" "Vst3FolderCreated" $Vst3FolderCreated
    ${EndIf}
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    ${GetSize} "$COMMONFILES64\VST3\${PRODUCT_NAME}.vst3" "/S=0K" $3 $1 $2
    IntOp $0 $0 + $3
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Removes what the installer placed, file by file; folders go only when nothing else is in them,
; so the user's presets and anything else put there stay.
Section "Uninstall"
    !insertmacro TW_UNINSTALL_VST3
    ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "Vst3FolderCreated"
    ${If} $0 == 1
        RMDir "$COMMONFILES64\VST3"
    ${EndIf}
    Delete "$SMPROGRAMS\${COMPANY}\${PRODUCT_NAME}.lnk"
    RMDir "$SMPROGRAMS\${COMPANY}"
    !insertmacro TW_UNINSTALL_STANDALONE
    Delete "$INSTDIR\Uninstall.exe"
    !insertmacro TW_UNINSTALL_PROGRAM
    RMDir "$PROGRAMFILES64\${COMPANY}"
    RMDir "${SHARED_DATA}\Presets"
    RMDir "${SHARED_DATA}"
    RMDir "$APPDATA\${COMPANY}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
