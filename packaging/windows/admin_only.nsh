; Folders only administrators may change: the rights the setup program gives
; its folders, and the check it makes before it trusts a folder it did not
; just make (an earlier installation's, one chosen with /D). Needs LogicLib.
;
; The rights of Program Files, set explicitly and protected from what the
; parent folder passes on: SYSTEM and Administrators full control, Users read
; and run; owned by Administrators, so that no user owns (and may re-grant) it.
!define ADMIN_ONLY_SDDL "O:BAG:SYD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)"
; Rights that let their holder put, replace or remove a file, or change the
; rights: add file (0x2), add folder or append (0x4), delete child (0x40),
; DELETE, WRITE_DAC, WRITE_OWNER, GENERIC_ALL, GENERIC_WRITE.
!define ADMIN_ONLY_WRITE_RIGHTS 0x500D0046
!define ADMIN_ONLY_TRUSTED_INSTALLER "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"

!macro ADMIN_ONLY_FUNCTIONS UN
; Pops the address of a SID; pushes it as a string ("S-1-5-18"), or "" when it cannot be converted.
Function ${UN}SidString
  Exch $R0
  Push $R1
  Push $R2
  System::Call 'advapi32::ConvertSidToStringSidW(p R0, *p .R1) i .R2'
  StrCpy $R0 ""
  ${If} $R2 <> 0
    System::Call 'kernel32::lstrcpynW(w .R0, p R1, i 200)'
    System::Call 'kernel32::LocalFree(p R1)'
  ${EndIf}
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd

; Pops the address of a security descriptor; pushes 1 when its owner is
; SYSTEM, Administrators or TrustedInstaller and no one else is allowed any
; of the write rights above (also through an ACE that only passes on to what
; is created inside), else 0. No DACL at all lets everyone in: 0. Deny ACEs
; are not weighed; allow ACEs of other kinds (object, callback) give 0.
Function ${UN}AdminOnlySD
  Exch $R0
  Push $R1
  Push $R2
  Push $R3
  Push $R4
  Push $R5
  Push $R6
  Push $R7
  Push $R8
  Push $R9
  StrCpy $R9 0
  System::Call 'advapi32::GetSecurityDescriptorOwner(p R0, *p .R1, *i .R2) i .R3'
  ${If} $R3 = 0
  ${OrIf} $R1 = 0
    Goto done
  ${EndIf}
  Push $R1
  Call ${UN}SidString
  Pop $R3
  ${If} $R3 != "S-1-5-18"
  ${AndIf} $R3 != "S-1-5-32-544"
  ${AndIf} $R3 != "${ADMIN_ONLY_TRUSTED_INSTALLER}"
    Goto done
  ${EndIf}
  System::Call 'advapi32::GetSecurityDescriptorDacl(p R0, *i .R1, *p .R2, *i .R3) i .R4'
  ${If} $R4 = 0
  ${OrIf} $R1 = 0
  ${OrIf} $R2 = 0
    Goto done
  ${EndIf}
  ; ACL: revision, padding, size, ACE count (a WORD at offset 4).
  System::Call '*$R2(&i1, &i1, &i2, &i2 .R4)'
  StrCpy $R5 0
  ${DoWhile} $R5 < $R4
    System::Call 'advapi32::GetAce(p R2, i R5, *p .R6) i .R3'
    ${If} $R3 = 0
      Goto done
    ${EndIf}
    ; ACE header: type, flags, size; then the access mask and the SID.
    System::Call '*$R6(&i1 .R7, &i1 .R8, &i2, &i4 .R1)'
    IntOp $R5 $R5 + 1
    ${If} $R7 = 1
      ${Continue}
    ${ElseIf} $R7 <> 0
      Goto done
    ${EndIf}
    IntOp $R1 $R1 & ${ADMIN_ONLY_WRITE_RIGHTS}
    ${If} $R1 = 0
      ${Continue}
    ${EndIf}
    IntOp $R3 $R6 + 8
    Push $R3
    Call ${UN}SidString
    Pop $R3
    ${If} $R3 == "S-1-5-18"
    ${OrIf} $R3 == "S-1-5-32-544"
    ${OrIf} $R3 == "${ADMIN_ONLY_TRUSTED_INSTALLER}"
      ${Continue}
    ${EndIf}
    ; CREATOR OWNER on what is created inside: only administrators create there.
    IntOp $R8 $R8 & 0x08
    ${If} $R8 <> 0
    ${AndIf} $R3 == "S-1-3-0"
      ${Continue}
    ${EndIf}
    Goto done
  ${Loop}
  StrCpy $R9 1
done:
  StrCpy $R0 $R9
  Pop $R9
  Pop $R8
  Pop $R7
  Pop $R6
  Pop $R5
  Pop $R4
  Pop $R3
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd

; Pops a path; pushes 1 when its file or folder is AdminOnlySD, else 0 (also
; when its rights cannot be read).
Function ${UN}AdminOnlyPath
  Exch $R0
  Push $R1
  Push $R2
  ; SE_FILE_OBJECT, OWNER and DACL.
  System::Call 'advapi32::GetNamedSecurityInfoW(w R0, i 1, i 5, p 0, p 0, p 0, p 0, *p .R1) i .R2'
  ${If} $R2 = 0
    Push $R1
    Call ${UN}AdminOnlySD
    Pop $R2
    System::Call 'kernel32::LocalFree(p R1)'
  ${Else}
    StrCpy $R2 0
  ${EndIf}
  StrCpy $R0 $R2
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd

; Pops a path; gives its file or folder the rights of ADMIN_ONLY_SDDL (on
; Windows passed on to what is inside). Pushes 0, or the Windows error code.
Function ${UN}SetAdminOnly
  Exch $R0
  Push $R1
  Push $R2
  Push $R3
  Push $R4
  System::Call 'advapi32::ConvertStringSecurityDescriptorToSecurityDescriptorW(w "${ADMIN_ONLY_SDDL}", i 1, *p .R1, p 0) i .R2 ?e'
  Pop $R4
  ${If} $R2 <> 0
    System::Call 'advapi32::GetSecurityDescriptorOwner(p R1, *p .R2, *i .R3)'
    System::Call 'advapi32::GetSecurityDescriptorDacl(p R1, *i .R3, *p .R4, *i .R3)'
    ; SE_FILE_OBJECT; OWNER, DACL and PROTECTED_DACL.
    System::Call 'advapi32::SetNamedSecurityInfoW(w R0, i 1, i 0x80000005, p R2, p 0, p R4, p 0) i .R4'
    System::Call 'kernel32::LocalFree(p R1)'
  ${EndIf}
  StrCpy $R0 $R4
  Pop $R4
  Pop $R3
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd
!macroend
