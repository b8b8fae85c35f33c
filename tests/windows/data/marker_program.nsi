; A program that only writes its command line to the file MARKER: the test's
; stand-in for an uninstaller a user planted (the setup program must not run
; it) and for lumetra.exe until the build has the client (opening an .oma
; file must start it with the file's name).
!ifndef MARKER | OUTFILE
  !error "define MARKER and OUTFILE"
!endif
Unicode true
OutFile "${OUTFILE}"
RequestExecutionLevel user
SilentInstall silent
Section
  FileOpen $0 "${MARKER}" w
  FileWrite $0 "$CMDLINE"
  FileClose $0
SectionEnd
