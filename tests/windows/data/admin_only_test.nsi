; The setup program's check of a folder's rights (admin_only.nsh) on a table
; of security descriptors in SDDL, and SetAdminOnly on a real folder. Writes
; one line per case, "ok ..." or "FAILED ...", to the file OUT.
!ifndef SOURCE | OUT | OUTFILE
  !error "define SOURCE, OUT and OUTFILE"
!endif
Unicode true
OutFile "${OUTFILE}"
RequestExecutionLevel admin
SilentInstall silent
!include LogicLib.nsh
!addincludedir "${SOURCE}/packaging/windows"
!include admin_only.nsh
!insertmacro ADMIN_ONLY_FUNCTIONS ""

!define TI "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"
Var out

!macro Case EXPECTED WHAT SDDL
  System::Call 'advapi32::ConvertStringSecurityDescriptorToSecurityDescriptorW(w "${SDDL}", i 1, *p .r1, p 0) i .r0'
  ${If} $0 = 0
    FileWrite $out "FAILED ${WHAT}: SDDL not accepted$\r$\n"
  ${Else}
    Push $1
    Call AdminOnlySD
    Pop $2
    System::Call 'kernel32::LocalFree(p r1)'
    ${If} $2 == ${EXPECTED}
      FileWrite $out "ok ${WHAT}$\r$\n"
    ${Else}
      FileWrite $out "FAILED ${WHAT}: $2, expected ${EXPECTED}$\r$\n"
    ${EndIf}
  ${EndIf}
!macroend

Section
  FileOpen $out "${OUT}" w
  ; Only administrators may change these.
  !insertmacro Case 1 "Program Files as Windows 10 ships it" \
    "O:${TI}G:${TI}D:PAI(A;;FA;;;${TI})(A;OICIIO;GA;;;${TI})(A;;0x1301bf;;;SY)(A;OICIIO;GA;;;SY)(A;;0x1301bf;;;BA)(A;OICIIO;GA;;;BA)(A;;0x1200a9;;;BU)(A;OICIIO;GXGR;;;BU)(A;OICIIO;GA;;;CO)(A;;0x1200a9;;;AC)(A;OICIIO;GXGR;;;AC)"
  !insertmacro Case 1 "the rights the setup program gives" "${ADMIN_ONLY_SDDL}"
  !insertmacro Case 1 "owned by SYSTEM, users read and run" "O:SYD:P(A;OICI;FA;;;BA)(A;OICI;FRFX;;;BU)"
  !insertmacro Case 1 "a deny ACE is not weighed" "O:BAD:P(D;;FA;;;WD)(A;;FA;;;BA)"
  !insertmacro Case 1 "inherited ACEs of a file in such a folder" "O:BAD:AI(A;ID;FA;;;SY)(A;ID;FA;;;BA)(A;ID;0x1200a9;;;BU)"
  ; Others may change these.
  !insertmacro Case 0 "owned by a user" "O:S-1-5-21-1-2-3-1001D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)"
  !insertmacro Case 0 "owned by the Wine user, Everyone reads (what Wine reports for every file)" \
    "O:S-1-5-21-0-0-0-1000G:S-1-5-21-0-0-0-513D:(A;OICI;FA;;;SY)(A;OICI;FA;;;S-1-5-21-0-0-0-1000)(A;OICI;0x1200a9;;;WD)"
  !insertmacro Case 0 "users may modify" "O:BAD:P(A;OICI;FA;;;BA)(A;OICI;0x1301bf;;;BU)"
  !insertmacro Case 0 "authenticated users may add folders (a drive's root)" "O:SYD:P(A;;FA;;;BA)(A;;0x4;;;AU)"
  !insertmacro Case 0 "users may add files" "O:BAD:P(A;;FA;;;BA)(A;;0x1200ab;;;BU)"
  !insertmacro Case 0 "users may delete what is inside" "O:BAD:P(A;;FA;;;BA)(A;;0x1200e9;;;BU)"
  !insertmacro Case 0 "users may change the rights" "O:BAD:P(A;;FA;;;BA)(A;;WD;;;BU)"
  !insertmacro Case 0 "users may take it over" "O:BAD:P(A;;FA;;;BA)(A;;WO;;;BU)"
  !insertmacro Case 0 "users may delete or rename it" "O:BAD:P(A;;FA;;;BA)(A;;SD;;;BU)"
  !insertmacro Case 0 "Everyone GENERIC_WRITE" "O:BAD:P(A;;FA;;;BA)(A;;GW;;;WD)"
  !insertmacro Case 0 "Everyone GENERIC_ALL" "O:BAD:P(A;;GA;;;WD)"
  !insertmacro Case 0 "users get full control of what is made inside" "O:BAD:P(A;OICI;FA;;;BA)(A;OICIIO;FA;;;BU)"
  !insertmacro Case 0 "CREATOR OWNER on the folder itself" "O:BAD:P(A;;FA;;;BA)(A;;FA;;;CO)"
  !insertmacro Case 0 "no DACL in the descriptor" "O:BA"
  !insertmacro Case 0 "no owner in the descriptor" "D:P(A;;FA;;;BA)"

  ; A NULL DACL lets everyone do anything (Wine reads "D:NO_ACCESS_CONTROL"
  ; as an empty DACL, so the descriptor is built by hand).
  System::Alloc 64
  Pop $1
  System::Call 'advapi32::InitializeSecurityDescriptor(p r1, i 1)'
  System::Call 'advapi32::ConvertStringSidToSidW(w "S-1-5-32-544", *p .r3)'
  System::Call 'advapi32::SetSecurityDescriptorOwner(p r1, p r3, i 0)'
  System::Call 'advapi32::SetSecurityDescriptorDacl(p r1, i 1, p 0, i 0)'
  Push $1
  Call AdminOnlySD
  Pop $2
  ${If} $2 == 0
    FileWrite $out "ok a NULL DACL, owned by Administrators$\r$\n"
  ${Else}
    FileWrite $out "FAILED a NULL DACL, owned by Administrators: $2, expected 0$\r$\n"
  ${EndIf}
  System::Call 'kernel32::LocalFree(p r3)'
  System::Free $1

  ; SetAdminOnly reports success on a real folder; Wine keeps no rights on
  ; files, so what it set cannot be read back here.
  CreateDirectory "$TEMP\admin_only_test"
  Push "$TEMP\admin_only_test"
  Call SetAdminOnly
  Pop $0
  ${If} $0 = 0
    FileWrite $out "ok SetAdminOnly on a folder$\r$\n"
  ${Else}
    FileWrite $out "FAILED SetAdminOnly on a folder: error $0$\r$\n"
  ${EndIf}
  RMDir "$TEMP\admin_only_test"
  Push "$TEMP\no such folder"
  Call SetAdminOnly
  Pop $0
  ${If} $0 = 2
  ${OrIf} $0 = 3
    FileWrite $out "ok SetAdminOnly on a missing folder: error $0$\r$\n"
  ${Else}
    FileWrite $out "FAILED SetAdminOnly on a missing folder: $0, expected error 2 or 3$\r$\n"
  ${EndIf}
  ; A path's rights are read through the same check: a missing one, and under
  ; Wine every real one (owned by the Wine user), are not trusted.
  ${ForEach} $1 0 1 + 1
    ${If} $1 = 0
      StrCpy $2 "$TEMP\no such folder"
    ${Else}
      StrCpy $2 "$WINDIR"
    ${EndIf}
    Push $2
    Call AdminOnlyPath
    Pop $0
    ${If} $0 == 0
      FileWrite $out "ok AdminOnlyPath $2: 0$\r$\n"
    ${Else}
      FileWrite $out "FAILED AdminOnlyPath $2: $0, expected 0$\r$\n"
    ${EndIf}
  ${Next}
  FileClose $out
SectionEnd
