; The Windows installer: the 64-bit BreloOndex.dll and ondex.exe in the
; program folder, the 32-bit control in its subfolder x86, both registered
; with the regsvr32 of their bitness, the licence and the README, a Start-menu
; folder and an uninstaller listed among the installed programs. Per machine;
; /S installs (and the uninstaller uninstalls) silently, /D=FOLDER chooses the
; folder. Installing over an earlier installation runs its uninstaller first,
; which removes only the files it installed by name: what a shop put in the
; folder (the tracer maker's GT3_USB.DLL) and the driver's own files (its
; configuration in %ProgramData%\BreloOndex, the logs in each user's
; %LOCALAPPDATA%\BreloOndex) stay. The driver's configuration folder is made
; writable by administrators alone, and a configuration file at the root of
; drive C, where earlier versions read it, is moved there.
;
; Built by the 64-bit Windows build's target "installer"; by hand:
;   makensis -NOCD -DVERSION=4.42 -DBIN64=build-windows/bin -DBIN32=build-windows32/bin \
;     -DSOURCE=. -DOUTFILE=BreloOndex-4.42-setup.exe packaging/windows/breloondex.nsi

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
; With SetShellVarContext all, $APPDATA is %ProgramData%.
!define CONFIG_DIR "$APPDATA\${PRODUCT}"
!define CONFIG_FILE "BreloOndex.cfg"
; Full control for SYSTEM and administrators, read and run for users; nothing
; inherited from ProgramData, which lets every user add files.
!define CONFIG_DIR_RIGHTS "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FRFX;;;BU)"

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

; The driver reads its configuration and marker files from CONFIG_DIR, so
; no user but an administrator may write there. An earlier configuration at
; the root of drive C moves in, unless the folder has one already: a fresh
; copy takes the folder's rights, then the old file goes.
Function MakeConfigFolder
  CreateDirectory "${CONFIG_DIR}"
  System::Call 'advapi32::ConvertStringSecurityDescriptorToSecurityDescriptorW(w "${CONFIG_DIR_RIGHTS}", i 1, *p .r1, p 0) i .r0'
  ${If} $0 == 0
    StrCpy $0 1
  ${Else}
    System::Call 'advapi32::GetSecurityDescriptorDacl(p r1, *i .r2, *p .r3, *i .r4) i .r0'
    ; SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION
    ${If} $0 != 0
      System::Call 'advapi32::SetNamedSecurityInfoW(w "${CONFIG_DIR}", i 1, i 0x80000004, p 0, p 0, p r3, p 0) i .r0'
    ${Else}
      StrCpy $0 1
    ${EndIf}
    System::Call 'kernel32::LocalFree(p r1)'
  ${EndIf}
  ${If} $0 != 0
    MessageBox MB_OK|MB_ICONSTOP "The rights of ${CONFIG_DIR} could not be set (error $0)." /SD IDOK
    SetErrorLevel 4
    Abort
  ${EndIf}
  ${If} ${FileExists} "C:\${CONFIG_FILE}"
  ${AndIfNot} ${FileExists} "${CONFIG_DIR}\${CONFIG_FILE}"
    DetailPrint "Moving C:\${CONFIG_FILE} to ${CONFIG_DIR}"
    ClearErrors
    CopyFiles /SILENT "C:\${CONFIG_FILE}" "${CONFIG_DIR}"
    ${If} ${Errors}
    ${OrIfNot} ${FileExists} "${CONFIG_DIR}\${CONFIG_FILE}"
      MessageBox MB_OK|MB_ICONSTOP "C:\${CONFIG_FILE} could not be moved to ${CONFIG_DIR}." /SD IDOK
      SetErrorLevel 4
      Abort
    ${EndIf}
    Delete "C:\${CONFIG_FILE}"
  ${EndIf}
FunctionEnd

Section "${PRODUCT}"
  SectionIn RO
  Call RemovePrevious
  Call MakeConfigFolder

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
  ; ondex on the PATH, started in the user's own folder (the program folder
  ; is not writable).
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
  ; The configuration folder stays while it holds the shop's files.
  RMDir "${CONFIG_DIR}"

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
