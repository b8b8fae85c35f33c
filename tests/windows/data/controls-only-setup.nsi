; The installer of the controls alone, as versions up to 4.42 shipped it
; (BreloOndex-<version>-setup.exe): kept unchanged so that the Windows tests
; can install it and then the combined setup program over it.
;
; The Windows installer: the 64-bit BreloOndex.dll and ondex.exe in the
; program folder, the 32-bit control in its subfolder x86, both registered
; with the regsvr32 of their bitness, the licence and the README, a Start-menu
; folder and an uninstaller listed among the installed programs. Per machine;
; /S installs (and the uninstaller uninstalls) silently, /D=FOLDER chooses the
; folder. Installing over an earlier installation runs its uninstaller first,
; which removes only the files it installed by name: what a shop put in the
; folder (the tracer maker's GT3_USB.DLL) and the driver's own files
; (C:\BreloOndex.cfg and the logs) stay.
;
; Built as packaging/windows/lumetra.nsi is (the same defines but CLIENT_*).

!ifndef VERSION | BIN64 | BIN32 | SOURCE | OUTFILE
  !error "define VERSION, BIN64, BIN32, SOURCE and OUTFILE"
!endif

Unicode true
; -DCOMPRESSOR=zlib builds faster (the tests' installers).
!ifdef COMPRESSOR
  SetCompressor ${COMPRESSOR}
!else
  SetCompressor /SOLID lzma
!endif
RequestExecutionLevel admin

!define PRODUCT "BreloOndex"
!define PUBLISHER "The BreloOndex and Lumetra authors"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define UNINSTALLER "uninstall.exe"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
ShowInstDetails show
ShowUninstDetails show

!ifndef FILE_VERSION
  !define FILE_VERSION "${VERSION}.0.0"
!endif
VIProductVersion "${FILE_VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "MIT License, ${PUBLISHER}"

!include MUI2.nsh
!include LogicLib.nsh
!include x64.nsh

!insertmacro MUI_PAGE_LICENSE "${SOURCE}/LICENSE"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; regsvr32 of the DLL's bitness, so that each DLL registers in its own registry
; view. The installer is a 32-bit program: $SYSDIR is System32 only with the
; file system redirection off, else SysWOW64. Leaves regsvr32's exit code in $0.
!macro Regsvr32 BITS ARGS
  !if ${BITS} == 64
    ${DisableX64FSRedirection}
  !endif
  ExecWait '"$SYSDIR\regsvr32.exe" /s ${ARGS}' $0
  !if ${BITS} == 64
    ${EnableX64FSRedirection}
  !endif
!macroend

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} needs 64-bit Windows." /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}
  SetRegView 64
  SetShellVarContext all
  ; Over an earlier installation: into its folder, unless /D chose another.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} $INSTDIR == "$PROGRAMFILES64\${PRODUCT}"
    StrCpy $INSTDIR $0
  ${EndIf}
FunctionEnd

; The earlier installation's own uninstaller removes its files and
; registrations (they may differ from this version's); run in place (_?=) so
; that the installer waits for it.
Function RemovePrevious
  ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $1 == ""
  ${OrIfNot} ${FileExists} "$1\${UNINSTALLER}"
    Return
  ${EndIf}
  DetailPrint "Removing the installed version from $1"
  ClearErrors
  ExecWait '"$1\${UNINSTALLER}" /S _?=$1' $0
  ${If} ${Errors}
  ${OrIf} $0 != 0
    MessageBox MB_OK|MB_ICONSTOP "The installed version in $1 could not be removed (exit code $0)." /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}
  Delete "$1\${UNINSTALLER}"
  RMDir "$1"
FunctionEnd

Section "${PRODUCT}"
  SectionIn RO
  Call RemovePrevious

  SetOutPath "$INSTDIR"
  File "${BIN64}/BreloOndex.dll"
  File "${BIN64}/ondex.exe"
  File /oname=LICENSE.txt "${SOURCE}/LICENSE"
  File /oname=README.txt "${SOURCE}/README.md"
  SetOutPath "$INSTDIR\x86"
  File "${BIN32}/BreloOndex.dll"
  SetOutPath "$INSTDIR"

  ; The uninstaller and its entry first: a registration that fails below
  ; leaves an installation that can still be removed.
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} ${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize 0 $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0

  !insertmacro Regsvr32 64 '"$INSTDIR\BreloOndex.dll"'
  ${If} $0 != 0
    MessageBox MB_OK|MB_ICONSTOP "Registering the 64-bit control failed (regsvr32 exit code $0)." /SD IDOK
    SetErrorLevel 3
    Abort
  ${EndIf}
  !insertmacro Regsvr32 32 '"$INSTDIR\x86\BreloOndex.dll"'
  ${If} $0 != 0
    MessageBox MB_OK|MB_ICONSTOP "Registering the 32-bit control failed (regsvr32 exit code $0)." /SD IDOK
    SetErrorLevel 3
    Abort
  ${EndIf}

  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}\README.lnk" "$INSTDIR\README.txt"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}\Licence.lnk" "$INSTDIR\LICENSE.txt"
  ; ondex on the PATH, in the user's own folder: the driver writes its files
  ; into the current directory, and the program folder is not writable.
  CreateShortCut "$SMPROGRAMS\${PRODUCT}\ondex command prompt.lnk" "$SYSDIR\cmd.exe" \
    '/k cd /d "%USERPROFILE%" & set "PATH=$INSTDIR;%PATH%" & ondex.exe --help' \
    "" "" SW_SHOWNORMAL "" "ondex, the command-line host of the driver"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}\Uninstall ${PRODUCT}.lnk" "$INSTDIR\${UNINSTALLER}"
SectionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Uninstall"
  ; Unregister while the DLLs are still there; a failure is reported by the
  ; exit code, and the files go regardless.
  !insertmacro Regsvr32 32 '/u "$INSTDIR\x86\BreloOndex.dll"'
  StrCpy $2 $0
  !insertmacro Regsvr32 64 '/u "$INSTDIR\BreloOndex.dll"'
  ${If} $0 != 0
  ${OrIf} $2 != 0
    DetailPrint "regsvr32 /u failed (64-bit: $0, 32-bit: $2)"
    SetErrorLevel 3
  ${EndIf}

  ; Only our own files by name, and folders only when empty.
  Delete "$INSTDIR\x86\BreloOndex.dll"
  RMDir "$INSTDIR\x86"
  Delete "$INSTDIR\BreloOndex.dll"
  Delete "$INSTDIR\ondex.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\${PRODUCT}\README.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\Licence.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\ondex command prompt.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\Uninstall ${PRODUCT}.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
