; The Windows setup program, Lumetra-<version>-setup.exe: the client Lumetra
; (when the build has it) and the driver in one folder: lumetra.exe and the
; files it needs, the 64-bit BreloOndex.dll and ondex.exe, the 32-bit control
; in the subfolder x86, both controls registered with the regsvr32 of their
; bitness, the licence and the README; a Start-menu folder, the .oma file type
; opening in Lumetra, and an entry among the installed programs. Per machine;
; /S installs (and the uninstaller uninstalls) silently, /D=FOLDER chooses the
; folder.
;
; Only administrators may change the folder. A new or empty one gets the
; rights of Program Files explicitly (admin_only.nsh), wherever it is. One
; that holds files is taken, its rights unchanged, only when it lies in
; Program Files or already has such rights; else the setup refuses (exit code
; 4): files a user put there before would stay in a folder whose DLLs every
; host loads.
;
; Over an earlier installation (this one's, or the controls-only
; BreloOndex-<version>-setup.exe's) the setup runs its uninstaller first, which
; removes only the files it installed by name: what a shop put in the folder
; (the tracer maker's GT3_USB.DLL) stays, and so does the folder. It runs the
; uninstaller.exe of the recorded folder only when that folder and file may be
; changed by administrators alone; else it removes the entry itself and leaves
; the files. The command the entry names is never run.
;
; An existing C:\BreloOndex.cfg is moved to %ProgramData%\BreloOndex, where the
; driver reads it now, unless one is there already. The uninstaller keeps that
; folder's files and never touches the users' settings (%APPDATA%\Lumetra) or
; the driver's written files (%LOCALAPPDATA%\BreloOndex).
;
; Built by the 64-bit Windows build's target "installer"; by hand:
;   makensis -NOCD -DVERSION=4.42 -DBIN64=build-windows/bin -DBIN32=build-windows32/bin \
;     -DSOURCE=. -DOUTFILE=Lumetra-4.42-setup.exe packaging/windows/lumetra.nsi
; With the client add -DCLIENT_DIR=<folder of lumetra.exe> -DCLIENT_NSH=<file>,
; the list of its files made by client_files.cmake.

!ifndef VERSION | BIN64 | BIN32 | SOURCE | OUTFILE
  !error "define VERSION, BIN64, BIN32, SOURCE and OUTFILE"
!endif
!ifdef CLIENT_DIR | CLIENT_NSH
  !ifndef CLIENT_DIR | CLIENT_NSH
    !error "define both CLIENT_DIR and CLIENT_NSH, or neither"
  !endif
  !define WITH_CLIENT
!endif

Unicode true
; -DCOMPRESSOR=zlib builds faster, -DCOMPRESSOR=off fastest (the tests' setup programs).
!ifdef COMPRESSOR
  !if "${COMPRESSOR}" == "off"
    SetCompress off
  !else
    SetCompressor ${COMPRESSOR}
  !endif
!else
  SetCompressor /SOLID lzma
!endif
RequestExecutionLevel admin

!define PRODUCT "Lumetra"
!define PUBLISHER "The BreloOndex and Lumetra authors"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
; The controls-only setup's entry (versions up to 4.42).
!define CONTROLS_ONLY_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\BreloOndex"
!define UNINSTALLER "uninstall.exe"
!define OMA_CLASS "Lumetra.oma"
; Exit codes besides NSIS's own (1 cancelled, 2 aborted).
!define EXIT_REGISTRATION 3
!define EXIT_FOLDER 4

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
!addincludedir "${__FILEDIR__}"
!include admin_only.nsh
!ifdef WITH_CLIENT
  !include "${CLIENT_NSH}"
!endif

!insertmacro MUI_PAGE_LICENSE "${SOURCE}/LICENSE"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

!insertmacro ADMIN_ONLY_FUNCTIONS ""

Var FolderKept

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

!macro Refuse CODE TEXT
  MessageBox MB_OK|MB_ICONSTOP "${TEXT}" /SD IDOK
  DetailPrint "${TEXT}"
  SetErrorLevel ${CODE}
  Abort
!macroend

; Pops a path; pushes it absolute, without "." or ".." and without a closing
; backslash (GetFullPathNameW), or "" when it is not a folder's full path.
Function FullPath
  Exch $R0
  Push $R1
  Push $R2
  System::Call 'kernel32::GetFullPathNameW(w R0, i ${NSIS_MAX_STRLEN}, w .R1, p 0) i .R2'
  ${If} $R2 = 0
  ${OrIf} $R2 >= ${NSIS_MAX_STRLEN}
    StrCpy $R1 ""
  ${EndIf}
  StrCpy $R2 $R1 1 -1
  ${If} $R2 == "\"
    StrCpy $R1 $R1 -1
  ${EndIf}
  StrCpy $R0 $R1
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd

; Pops a full path; pushes 1 when it lies inside Program Files (64-bit or
; 32-bit), which only administrators may change, else 0.
Function InProgramFiles
  Exch $R0
  Push $R1
  Push $R2
  StrCpy $R2 0
  StrLen $R1 "$PROGRAMFILES64\"
  StrCpy $R1 $R0 $R1
  ; StrCmp ignores case, as Windows does in paths.
  ${If} $R1 == "$PROGRAMFILES64\"
    StrCpy $R2 1
  ${EndIf}
  StrLen $R1 "$PROGRAMFILES32\"
  StrCpy $R1 $R0 $R1
  ${If} $R1 == "$PROGRAMFILES32\"
    StrCpy $R2 1
  ${EndIf}
  StrCpy $R0 $R2
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd

; Pops a full path; pushes 1 when only administrators may change it: it lies
; in Program Files, or its own rights say so.
Function Trusted
  Exch $R0
  Push $R1
  Push $R0
  Call InProgramFiles
  Pop $R1
  ${If} $R1 = 0
    Push $R0
    Call AdminOnlyPath
    Pop $R1
  ${EndIf}
  StrCpy $R0 $R1
  Pop $R1
  Exch $R0
FunctionEnd

; Pops a folder; pushes 1 when it holds any file or folder, else 0.
Function HoldsFiles
  Exch $R0
  Push $R1
  Push $R2
  Push $R3
  StrCpy $R3 0
  FindFirst $R1 $R2 "$R0\*"
  ${DoWhile} $R2 != ""
    ${If} $R2 != "."
    ${AndIf} $R2 != ".."
      StrCpy $R3 1
      ${Break}
    ${EndIf}
    FindNext $R1 $R2
  ${Loop}
  FindClose $R1
  StrCpy $R0 $R3
  Pop $R3
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} needs 64-bit Windows." /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}
  SetRegView 64
  SetShellVarContext all
  ; Over an earlier installation: into its folder (the shop's GT3_USB.DLL
  ; stays beside the driver), unless /D chose another or only administrators
  ; may not change it.
  ${If} $INSTDIR == "$PROGRAMFILES64\${PRODUCT}"
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == ""
      ReadRegStr $0 HKLM "${CONTROLS_ONLY_KEY}" "InstallLocation"
    ${EndIf}
    ${If} $0 != ""
      Push $0
      Call FullPath
      Pop $0
    ${EndIf}
    ${If} $0 != ""
      Push $0
      Call Trusted
      Pop $1
      ${If} $1 = 1
        StrCpy $INSTDIR $0
      ${EndIf}
    ${EndIf}
  ${EndIf}
FunctionEnd

; The earlier installation that the entry KEY records. Its own uninstaller
; removes its files and registrations (they may differ from this version's),
; run in place (_?=) so that the setup waits for it; but only from a folder
; that only administrators may change, as this setup runs as one. Else the
; entry goes, its files stay, and the registrations below replace its own.
Function RemovePrevious
  Exch $R0
  ReadRegStr $1 HKLM $R0 "InstallLocation"
  ${If} $1 == ""
    Pop $R0
    Return
  ${EndIf}
  Push $1
  Call FullPath
  Pop $1
  StrCpy $2 0
  ${If} $1 != ""
  ${AndIf} ${FileExists} "$1\${UNINSTALLER}"
    Push $1
    Call Trusted
    Pop $2
    ${If} $2 = 1
      Push "$1\${UNINSTALLER}"
      Call InProgramFiles
      Pop $2
      ${If} $2 = 0
        Push "$1\${UNINSTALLER}"
        Call AdminOnlyPath
        Pop $2
      ${EndIf}
    ${EndIf}
  ${EndIf}
  ${If} $2 = 1
    DetailPrint "Removing the installed version from $1"
    ClearErrors
    ExecWait '"$1\${UNINSTALLER}" /S _?=$1' $0
    ${If} ${Errors}
    ${OrIf} $0 != 0
      !insertmacro Refuse 2 "The installed version in $1 could not be removed (exit code $0)."
    ${EndIf}
    Delete "$1\${UNINSTALLER}"
    RMDir "$1"
  ${Else}
    DetailPrint "No uninstaller run for the earlier installation in $1: it has none, or users other than administrators may change it. Its entry is removed; its files stay."
    ; The controls-only setup's Start-menu folder, by name.
    ${If} $R0 == "${CONTROLS_ONLY_KEY}"
      Delete "$SMPROGRAMS\BreloOndex\README.lnk"
      Delete "$SMPROGRAMS\BreloOndex\Licence.lnk"
      Delete "$SMPROGRAMS\BreloOndex\ondex command prompt.lnk"
      Delete "$SMPROGRAMS\BreloOndex\Uninstall BreloOndex.lnk"
      RMDir "$SMPROGRAMS\BreloOndex"
    ${EndIf}
  ${EndIf}
  DeleteRegKey HKLM $R0
  Pop $R0
FunctionEnd

; The folder as it is: refused when it holds files and users other than
; administrators may change it. Sets FolderKept to 1 when it holds files and
; only administrators may change it: its rights stay as they are (it may be
; Program Files' own or Windows' folder, chosen with /D).
Function CheckFolder
  Push $INSTDIR
  Call FullPath
  Pop $0
  ${If} $0 == ""
    !insertmacro Refuse ${EXIT_FOLDER} "$INSTDIR is not a folder's full path."
  ${EndIf}
  StrCpy $INSTDIR $0
  StrCpy $FolderKept 0
  ${If} ${FileExists} "$INSTDIR\*"
    Push $INSTDIR
    Call HoldsFiles
    Pop $1
    ${If} $1 = 1
      Push $INSTDIR
      Call Trusted
      Pop $FolderKept
      ${If} $FolderKept = 0
        !insertmacro Refuse ${EXIT_FOLDER} "$INSTDIR holds files and users other than administrators may change it. Choose a new or empty folder."
      ${EndIf}
    ${EndIf}
  ${EndIf}
FunctionEnd

; The folder checked again; unless kept, made (with any missing parents) and
; given the rights of Program Files, after which it must still be empty: a
; file put there in between is refused.
Function PrepareFolder
  Call CheckFolder
  ${If} $FolderKept = 1
    Return
  ${EndIf}
  ; It and any parents that do not exist yet get the same rights, top down.
  ${DoUntil} ${FileExists} "$INSTDIR\*"
    StrCpy $1 $INSTDIR
    ${Do}
      Push $1
      Call ParentOf
      Pop $2
      ${If} $2 == ""
      ${OrIf} ${FileExists} "$2\*"
        ${Break}
      ${EndIf}
      StrCpy $1 $2
    ${Loop}
    ClearErrors
    CreateDirectory $1
    ${If} ${Errors}
      !insertmacro Refuse ${EXIT_FOLDER} "The folder $1 could not be made."
    ${EndIf}
    Push $1
    Call SetAdminOnly
    Pop $0
    ${If} $0 <> 0
      !insertmacro Refuse ${EXIT_FOLDER} "Setting the rights of $1 failed (Windows error $0)."
    ${EndIf}
  ${Loop}
  Push $INSTDIR
  Call SetAdminOnly
  Pop $0
  ${If} $0 <> 0
    !insertmacro Refuse ${EXIT_FOLDER} "Setting the rights of $INSTDIR failed (Windows error $0)."
  ${EndIf}
  Push $INSTDIR
  Call HoldsFiles
  Pop $1
  ${If} $1 = 1
    !insertmacro Refuse ${EXIT_FOLDER} "Files appeared in $INSTDIR while it was prepared; check them and run the setup again."
  ${EndIf}
FunctionEnd

; Pops a path; pushes its parent folder, or "" at a drive's root.
Function ParentOf
  Exch $R0
  Push $R1
  Push $R2
  StrLen $R1 $R0
  ${DoWhile} $R1 > 0
    IntOp $R1 $R1 - 1
    StrCpy $R2 $R0 1 $R1
    ${If} $R2 == "\"
      ${Break}
    ${EndIf}
  ${Loop}
  StrCpy $R0 $R0 $R1
  ; "C:" has no parent and is no folder to make.
  StrLen $R1 $R0
  ${If} $R1 <= 2
    StrCpy $R0 ""
  ${EndIf}
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd

; %ProgramData%\BreloOndex, where the driver reads its configuration and
; markers: only administrators may write it, users read. Its rights are set
; at every install, and so are those of each file or folder in it that others
; may change (any user may make folders in ProgramData, so one may have made
; this one first and owns what is in it; the contents stay). An existing
; C:\BreloOndex.cfg, which any user could write, is copied there as a new file
; (so with the folder's rights, not its own) and deleted, unless a
; configuration is there already.
Function ConfigFolder
  StrCpy $1 "$APPDATA\BreloOndex"
  CreateDirectory $1
  Push $1
  Call SetAdminOnly
  Pop $0
  ${If} $0 <> 0
    !insertmacro Refuse ${EXIT_FOLDER} "Setting the rights of $1 failed (Windows error $0)."
  ${EndIf}
  FindFirst $2 $3 "$1\*"
  ${DoWhile} $3 != ""
    ${If} $3 != "."
    ${AndIf} $3 != ".."
      Push "$1\$3"
      Call AdminOnlyPath
      Pop $0
      ${If} $0 = 0
        Push "$1\$3"
        Call SetAdminOnly
        Pop $0
        ${If} $0 <> 0
          !insertmacro Refuse ${EXIT_FOLDER} "Setting the rights of $1\$3 failed (Windows error $0)."
        ${EndIf}
      ${EndIf}
    ${EndIf}
    FindNext $2 $3
  ${Loop}
  FindClose $2
  ${IfNot} ${FileExists} "C:\BreloOndex.cfg"
    Return
  ${EndIf}
  ${If} ${FileExists} "$1\BreloOndex.cfg"
    DetailPrint "Kept $1\BreloOndex.cfg; C:\BreloOndex.cfg is no longer read."
    Return
  ${EndIf}
  System::Call 'kernel32::CopyFileW(w "C:\BreloOndex.cfg", w "$1\BreloOndex.cfg", i 1) i .r0'
  ${If} $0 = 0
    !insertmacro Refuse ${EXIT_FOLDER} "C:\BreloOndex.cfg could not be copied to $1."
  ${EndIf}
  Delete "C:\BreloOndex.cfg"
  DetailPrint "Moved C:\BreloOndex.cfg to $1."
FunctionEnd

Section "${PRODUCT}"
  SectionIn RO
  ; Refused before anything changes; prepared after the earlier uninstaller,
  ; which may remove the folder when it empties it.
  Call CheckFolder
  Push "${UNINSTALL_KEY}"
  Call RemovePrevious
  Push "${CONTROLS_ONLY_KEY}"
  Call RemovePrevious
  Call PrepareFolder
  Call ConfigFolder

  SetOutPath "$INSTDIR"
  File "${BIN64}/BreloOndex.dll"
  File "${BIN64}/ondex.exe"
  File /oname=LICENSE.txt "${SOURCE}/LICENSE"
  File /oname=README.txt "${SOURCE}/README.md"
  SetOutPath "$INSTDIR\x86"
  File "${BIN32}/BreloOndex.dll"
!ifdef WITH_CLIENT
  !insertmacro ClientFilesInstall
!endif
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
!ifdef WITH_CLIENT
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\lumetra.exe,0"
!endif
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize 0 $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0

  !insertmacro Regsvr32 64 '"$INSTDIR\BreloOndex.dll"'
  ${If} $0 != 0
    !insertmacro Refuse ${EXIT_REGISTRATION} "Registering the 64-bit control failed (regsvr32 exit code $0)."
  ${EndIf}
  !insertmacro Regsvr32 32 '"$INSTDIR\x86\BreloOndex.dll"'
  ${If} $0 != 0
    !insertmacro Refuse ${EXIT_REGISTRATION} "Registering the 32-bit control failed (regsvr32 exit code $0)."
  ${EndIf}

!ifdef WITH_CLIENT
  ; .oma files open in Lumetra, for every user of the machine.
  WriteRegStr HKLM "Software\Classes\.oma" "" "${OMA_CLASS}"
  WriteRegStr HKLM "Software\Classes\.oma" "Content Type" "application/x-oma-shape"
  WriteRegStr HKLM "Software\Classes\.oma" "PerceivedType" "text"
  WriteRegStr HKLM "Software\Classes\.oma\OpenWithProgids" "${OMA_CLASS}" ""
  WriteRegStr HKLM "Software\Classes\${OMA_CLASS}" "" "OMA frame shape"
  WriteRegStr HKLM "Software\Classes\${OMA_CLASS}\DefaultIcon" "" '"$INSTDIR\lumetra.exe",0'
  WriteRegStr HKLM "Software\Classes\${OMA_CLASS}\shell\open\command" "" '"$INSTDIR\lumetra.exe" "%1"'
  ; SHCNE_ASSOCCHANGED: Explorer shows the new type at once.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
!endif

  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
!ifdef WITH_CLIENT
  CreateShortCut "$SMPROGRAMS\${PRODUCT}\Lumetra.lnk" "$INSTDIR\lumetra.exe" "" "$INSTDIR\lumetra.exe" 0 \
    SW_SHOWNORMAL "" "Trace frames and send their shapes to the lens webshop"
!endif
  CreateShortCut "$SMPROGRAMS\${PRODUCT}\README.lnk" "$INSTDIR\README.txt"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}\Licence.lnk" "$INSTDIR\LICENSE.txt"
  ; ondex on the PATH, in the user's own folder.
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
    SetErrorLevel ${EXIT_REGISTRATION}
  ${EndIf}

!ifdef WITH_CLIENT
  ; The file type, and .oma's default only while it is still ours.
  DeleteRegKey HKLM "Software\Classes\${OMA_CLASS}"
  DeleteRegValue HKLM "Software\Classes\.oma\OpenWithProgids" "${OMA_CLASS}"
  DeleteRegKey /ifempty HKLM "Software\Classes\.oma\OpenWithProgids"
  ReadRegStr $0 HKLM "Software\Classes\.oma" ""
  ${If} $0 == "${OMA_CLASS}"
    DeleteRegValue HKLM "Software\Classes\.oma" ""
    DeleteRegValue HKLM "Software\Classes\.oma" "Content Type"
    DeleteRegValue HKLM "Software\Classes\.oma" "PerceivedType"
  ${EndIf}
  DeleteRegKey /ifempty HKLM "Software\Classes\.oma"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
!endif

  ; Only our own files by name, and folders only when empty.
!ifdef WITH_CLIENT
  !insertmacro ClientFilesRemove
!endif
  Delete "$INSTDIR\x86\BreloOndex.dll"
  RMDir "$INSTDIR\x86"
  Delete "$INSTDIR\BreloOndex.dll"
  Delete "$INSTDIR\ondex.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  ; The driver's configuration folder only when no configuration is left in it.
  RMDir "$APPDATA\BreloOndex"

  Delete "$SMPROGRAMS\${PRODUCT}\Lumetra.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\README.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\Licence.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\ondex command prompt.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\Uninstall ${PRODUCT}.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
