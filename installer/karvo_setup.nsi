; KARVO_Setup.exe: installs KARVO ANTI VIRUS into "Program Files\KARVO",
; registers the launcher in the machine-wide start-up list and writes the
; uninstaller "unins000.exe" (a name the program's folder guard spares).
;
; Built by installer/CMakeLists.txt with these defines:
;   TARGET        x86-unicode (the XP deliverable) or amd64-unicode (Wine here)
;   OUTFILE       the installer to write
;   UNINSTALLER   where a copy of the uninstaller is kept for the build's checks
;   KARVO_AV, KARVO_START   the programs to install
;   DATA          folder of Signature.KVOGuard, KARVO.dll and README.rtf
;   PRODUCT, DISPLAY_VERSION, VERSION, COMPANY, LEGAL   from cmake/Karvo.cmake
;
; Silent mode: KARVO_Setup.exe /S, unins000.exe /S. The uninstaller keeps the
; quarantine folder only when asked: its page's box, or /KEEPQUARANTINE.
; Nothing found on disk is run through a command line: the program is
; started through the shell's open operation on the installed launcher, and
; a running program is ended by a close request to its anchor window.

Unicode true
Target ${TARGET}
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestSupportedOS all

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "Sections.nsh"

!define APP_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\KARVO"
!define RUN_KEY "SOFTWARE\Microsoft\Windows\CurrentVersion\Run"
!define OPTIONS_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define ANCHOR_CLASS "KARVO_AV_Program"

Name "${PRODUCT} ${DISPLAY_VERSION}"
Caption "${PRODUCT} ${DISPLAY_VERSION} Setup"
UninstallCaption "${PRODUCT} ${DISPLAY_VERSION} Uninstall"
BrandingText "${PRODUCT} ${DISPLAY_VERSION}"
OutFile "${OUTFILE}"
!if "${TARGET}" == "amd64-unicode"
InstallDir "$PROGRAMFILES64\KARVO"
!else
InstallDir "$PROGRAMFILES\KARVO"
!endif
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "${COMPANY}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${LEGAL}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} setup"

; The uninstaller as the build makes it, kept for the deliverables check.
!uninstfinalize 'cp "%1" "${UNINSTALLER}"'

!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TITLE "Welcome to ${PRODUCT} ${DISPLAY_VERSION}"
!define MUI_WELCOMEPAGE_TEXT "This installs ${PRODUCT} ${DISPLAY_VERSION}. From the next log-on on it starts with Windows and guards this computer against the malware that spreads through USB drives and shared folders.$\r$\n$\r$\nA copy already installed is replaced; its quarantine and options are kept."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; The log of what was done stays until the user goes on.
!define MUI_FINISHPAGE_NOAUTOCLOSE
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT} now"
!define MUI_FINISHPAGE_RUN_FUNCTION StartProgram
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_COMPONENTSPAGE_TEXT_TOP "Quarantined files can still be restored. Tick the box to keep them in the program folder's quarantine folder."
!insertmacro MUI_UNPAGE_COMPONENTS
!define MUI_UNFINISHPAGE_NOAUTOCLOSE
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; Ends a running KARVO_AV: a close request (WM_CLOSE) to its anchor window,
; which runs the EXIT button's end of program; repeated every second until
; the window is gone, for up to 30 s. $0 is "1" when none is left.
!macro END_RUNNING_PROGRAM un
Function ${un}EndRunningProgram
  Push $1
  Push $2
  StrCpy $1 0
  ${Do}
    FindWindow $2 "${ANCHOR_CLASS}"
    ${If} $2 == 0
      ${ExitDo}
    ${EndIf}
    ${If} $1 == 0
      DetailPrint "Ending the running ${PRODUCT}"
    ${EndIf}
    IntOp $0 $1 % 10
    ${If} $0 == 0
      SendMessage $2 ${WM_CLOSE} 0 0 /TIMEOUT=2000
    ${EndIf}
    Sleep 100
    IntOp $1 $1 + 1
  ${LoopUntil} $1 >= 300
  ${If} $2 == 0
    StrCpy $0 1
    ; The process ends right after its window: let it release its files.
    ${If} $1 > 0
      Sleep 500
    ${EndIf}
  ${Else}
    StrCpy $0 0
  ${EndIf}
  Pop $2
  Pop $1
FunctionEnd
!macroend
!insertmacro END_RUNNING_PROGRAM ""
!insertmacro END_RUNNING_PROGRAM "un."

Function .onInit
!if "${TARGET}" == "amd64-unicode"
  SetRegView 64
!endif
FunctionEnd

Function StartProgram
  ; As a log-on does: the launcher, which restores the program and starts it.
  ExecShell "open" "$INSTDIR\KARVO_START.exe"
FunctionEnd

; A file the program made read-only is replaced or removed only after its
; attributes are cleared.
!macro CLEAR_ATTRIBUTES path
  SetFileAttributes "${path}" NORMAL
!macroend

; Removes a program file, waiting up to 10 s for a process that has just
; ended to let go of it.
!macro REMOVE_PROGRAM_FILE path
  Push $9
  StrCpy $9 0
  ${Do}
    SetFileAttributes "${path}" NORMAL
    Delete "${path}"
    ${IfNot} ${FileExists} "${path}"
      ${ExitDo}
    ${EndIf}
    Sleep 200
    IntOp $9 $9 + 1
  ${LoopUntil} $9 >= 50
  Pop $9
!macroend

Section "KARVO ANTI VIRUS" SecProgram
  SectionIn RO
  Call EndRunningProgram
  ${If} $0 != 1
    MessageBox MB_ICONSTOP "${PRODUCT} is running and did not end. Close it from its tray menu and run the setup again." /SD IDOK
    SetErrorLevel 2
    Abort "${PRODUCT} is still running; nothing was installed."
  ${EndIf}
  SetOutPath "$INSTDIR"
  SetOverwrite on
  !insertmacro REMOVE_PROGRAM_FILE "$INSTDIR\KARVO_AV.exe"
  !insertmacro REMOVE_PROGRAM_FILE "$INSTDIR\KARVO_START.exe"
  !insertmacro CLEAR_ATTRIBUTES "$INSTDIR\KARVO_AV.ex_"
  !insertmacro CLEAR_ATTRIBUTES "$INSTDIR\KARVO_AV.exe.exe"
  !insertmacro CLEAR_ATTRIBUTES "$INSTDIR\KARVO"
  !insertmacro CLEAR_ATTRIBUTES "$INSTDIR\KARVO_START.ex_"
  ClearErrors
  ; The program, its backup (the launcher restores the program from it),
  ; the AutoRun blocker and decoy source, and the source of the guard file
  ; the shield puts in "Program Files" first ("KARVO"), all the same program.
  File "/oname=KARVO_AV.exe" "${KARVO_AV}"
  File "/oname=KARVO_AV.ex_" "${KARVO_AV}"
  File "/oname=KARVO_AV.exe.exe" "${KARVO_AV}"
  File "/oname=KARVO" "${KARVO_AV}"
  ; The launcher and its backup (the program repairs the launcher from it).
  File "/oname=KARVO_START.exe" "${KARVO_START}"
  File "/oname=KARVO_START.ex_" "${KARVO_START}"
  File "/oname=Signature.KVOGuard" "${DATA}/Signature.KVOGuard"
  File "/oname=KARVO.dll" "${DATA}/KARVO.dll"
  File "/oname=README.RTF" "${DATA}/README.rtf"
  ${If} ${Errors}
    MessageBox MB_ICONSTOP "Setup could not write the program's files into $INSTDIR." /SD IDOK
    SetErrorLevel 2
    Abort "Writing the program's files failed."
  ${EndIf}
  ; Kept on an upgrade: the quarantine and the activity log.
  CreateDirectory "$INSTDIR\quarantine"
  CreateDirectory "$INSTDIR\Log"

  ; The start-up value: the launcher, at every log-on.
  WriteRegStr HKLM "${RUN_KEY}" "KARVO_AV" "$INSTDIR\KARVO_START.exe"
  WriteUninstaller "$INSTDIR\unins000.exe"
  WriteRegStr HKLM "${APP_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${APP_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${APP_KEY}" "Publisher" "${COMPANY}"
  WriteRegStr HKLM "${APP_KEY}" "DisplayIcon" "$INSTDIR\KARVO_AV.exe"
  WriteRegStr HKLM "${APP_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${APP_KEY}" "UninstallString" '"$INSTDIR\unins000.exe"'
  WriteRegStr HKLM "${APP_KEY}" "QuietUninstallString" '"$INSTDIR\unins000.exe" /S'
  WriteRegDWORD HKLM "${APP_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${APP_KEY}" "NoRepair" 1
  ReadRegStr $1 HKLM "${RUN_KEY}" "KARVO_AV"
  ${If} $1 != "$INSTDIR\KARVO_START.exe"
    MessageBox MB_ICONSTOP "Setup could not register ${PRODUCT} to start with Windows." /SD IDOK
    SetErrorLevel 2
    Abort "The start-up value could not be written."
  ${EndIf}
SectionEnd

; ---------------------------------------------------------------- uninstall

Section /o "un.Keep quarantine" SecKeepQuarantine
SectionEnd

Function un.onInit
!if "${TARGET}" == "amd64-unicode"
  SetRegView 64
!endif
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/KEEPQUARANTINE" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecKeepQuarantine}
  ${EndIf}
FunctionEnd

Var BlockerSize

; The size in bytes of file $0 into $0; -1 when it cannot be opened.
Function un.FileSize
  ClearErrors
  FileOpen $1 $0 r
  ${If} ${Errors}
    StrCpy $0 -1
    Return
  ${EndIf}
  FileSeek $1 0 END $0
  FileClose $1
FunctionEnd

; Removes a decoy the program wrote at $0 (a read-only copy of its blocker):
; only a file of the blocker's size, never a folder nor a dropper's file.
Function un.RemoveDecoy
  ${If} ${FileExists} "$0"
  ${AndIfNot} ${FileExists} "$0\*.*"
    Push $0
    Call un.FileSize
    StrCpy $2 $0
    Pop $0
    ${If} $2 == $BlockerSize
      SetFileAttributes "$0" NORMAL
      Delete "$0"
    ${EndIf}
  ${EndIf}
FunctionEnd

Section "un.KARVO ANTI VIRUS"
  SectionIn RO
  Call un.EndRunningProgram
  ${If} $0 != 1
    MessageBox MB_ICONSTOP "${PRODUCT} is running and did not end; nothing was removed." /SD IDOK
    SetErrorLevel 2
    Abort "${PRODUCT} is still running; nothing was removed."
  ${EndIf}
  ; No start at the next log-on, whatever else happens.
  DeleteRegValue HKLM "${RUN_KEY}" "KARVO_AV"

  ; The decoys the program wrote: drive decoys on C: to N: and the folder
  ; decoy, recognised by the blocker's size.
  StrCpy $0 "$INSTDIR\KARVO_AV.exe.exe"
  Call un.FileSize
  StrCpy $BlockerSize $0
  ${If} $BlockerSize > 0
    ${ForEach} $3 67 78 + 1
      IntFmt $4 "%c" $3
      StrCpy $0 "$4:\autorun.inf"
      Call un.RemoveDecoy
    ${Next}
    StrCpy $0 "$PROGRAMFILES\Microsoft"
    Call un.RemoveDecoy
    StrCpy $0 "$PROGRAMFILES32\Microsoft"
    Call un.RemoveDecoy
    StrCpy $0 "$PROGRAMFILES64\Microsoft"
    Call un.RemoveDecoy
  ${EndIf}

  ; The option values (the twelve of the shield window).
  DeleteRegValue HKCU "${OPTIONS_KEY}" "warmess"
  DeleteRegValue HKCU "${OPTIONS_KEY}" "autoqua"
  DeleteRegValue HKCU "${OPTIONS_KEY}" "aqua"
  DeleteRegValue HKCU "${OPTIONS_KEY}" "sndmess"
  DeleteRegValue HKCU "${OPTIONS_KEY}" "tsmg"
  DeleteRegValue HKCU "${OPTIONS_KEY}" "opend"
  DeleteRegValue HKCU "${OPTIONS_KEY}" "detemp"
  DeleteRegValue HKCU "${OPTIONS_KEY}" "detempi"
  DeleteRegValue HKCU "${OPTIONS_KEY}" "optemp"
  DeleteRegValue HKCU "${OPTIONS_KEY}" "protype"
  DeleteRegValue HKCU "${OPTIONS_KEY}" "memboo"
  DeleteRegValue HKCU "${OPTIONS_KEY}" "asca"

  ; The program's files, its log and its temporary files.
  !insertmacro REMOVE_PROGRAM_FILE "$INSTDIR\KARVO_AV.exe"
  !insertmacro REMOVE_PROGRAM_FILE "$INSTDIR\KARVO_START.exe"
  !insertmacro CLEAR_ATTRIBUTES "$INSTDIR\KARVO_AV.ex_"
  !insertmacro CLEAR_ATTRIBUTES "$INSTDIR\KARVO_AV.exe.exe"
  !insertmacro CLEAR_ATTRIBUTES "$INSTDIR\KARVO"
  !insertmacro CLEAR_ATTRIBUTES "$INSTDIR\KARVO_START.ex_"
  Delete "$INSTDIR\KARVO_AV.ex_"
  Delete "$INSTDIR\KARVO_AV.exe.exe"
  Delete "$INSTDIR\KARVO"
  Delete "$INSTDIR\KARVO_START.ex_"
  Delete "$INSTDIR\Signature.KVOGuard"
  Delete "$INSTDIR\KARVO.dll"
  Delete "$INSTDIR\README.RTF"
  Delete "$INSTDIR\*.tmp"
  RMDir /r "$INSTDIR\Log"
  RMDir /r "$PROFILE\Local Settings\Temp\KARVO_tmp"
  ${IfNot} ${SectionIsSelected} ${SecKeepQuarantine}
    RMDir /r "$INSTDIR\quarantine"
  ${EndIf}
  Delete "$INSTDIR\unins000.exe"
  DeleteRegKey HKLM "${APP_KEY}"
  ; Empty folders the program's folder guard left in place of foreign files;
  ; a folder with anything in it stays.
  FindFirst $1 $2 "$INSTDIR\*.*"
  ${DoWhile} $2 != ""
    ${If} $2 != "."
    ${AndIf} $2 != ".."
    ${AndIf} $2 != "quarantine"
      SetFileAttributes "$INSTDIR\$2" NORMAL
      RMDir "$INSTDIR\$2"
    ${EndIf}
    FindNext $1 $2
  ${Loop}
  FindClose $1
  RMDir "$INSTDIR"

  ${If} ${FileExists} "$INSTDIR\KARVO_AV.exe"
  ${OrIf} ${FileExists} "$INSTDIR\KARVO_START.exe"
    MessageBox MB_ICONSTOP "Some of ${PRODUCT}'s files in $INSTDIR could not be removed." /SD IDOK
    SetErrorLevel 2
  ${EndIf}
SectionEnd
