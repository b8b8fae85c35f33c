; A stand-in for an uninstaller a user planted: it only leaves a marker file,
; MARKER, so that the test sees whether the setup program ran it.
!ifndef MARKER | OUTFILE
  !error "define MARKER and OUTFILE"
!endif
Unicode true
OutFile "${OUTFILE}"
RequestExecutionLevel user
SilentInstall silent
Section
  FileOpen $0 "${MARKER}" w
  FileWrite $0 "ran: $CMDLINE"
  FileClose $0
SectionEnd
