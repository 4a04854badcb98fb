; The system's script installer on the install medium: the programs, libraries and content into
; the install folder, an uninstaller and its entry in the system's list of programs.
;   makensis -DBIN=<the build's bin folder> -DCONTENT=<content folder> -DPLUGINS=<folder with
;            x86-ansi\ZEBNSIS.dll> -DOUTFILE=<VelkoraSetup.exe> velkora.nsi
; Silent with /S; /D=<folder> chooses the folder.
Unicode false
!addplugindir /x86-ansi "${PLUGINS}\x86-ansi"
OutFile "${OUTFILE}"
Name "Velkora"
InstallDir "$PROGRAMFILES\Velkora"
RequestExecutionLevel admin
SetCompressor zlib

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Velkora"
!define HUB_PORT 11711

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; A running gun-motion hub keeps VKMotion.exe open; it is not replaced under it. A silent install
; is left to its caller (a file that cannot be replaced then fails it), since the port may belong
; to another hub on this computer.
Function .onInit
  IfSilent 0 +2
  Return
  Push "${HUB_PORT}"
  Push "127.0.0.1"
  ZEBNSIS::_IsTcpPortListening
  Pop $0
  StrCmp $0 "1" 0 +3
  MessageBox MB_OK|MB_ICONEXCLAMATION "The gun-motion hub VKMotion is running. Close it, then start the installation again." /SD IDOK
  Abort
FunctionEnd

Section "Velkora"
  SetOutPath "$INSTDIR"
  File "${BIN}\VK2.exe"
  File "${BIN}\Textor32.dll"
  File "${BIN}\VKGraph.dll"
  File "${BIN}\Trajex.dll"
  File "${BIN}\VKMotion.exe"
  File "${BIN}\Quillset.exe"
  File "${CONTENT}\caldefaults.txt"
  File "${CONTENT}\caldefaultsnew.txt"
  File "${CONTENT}\velkora.car"
  File "${CONTENT}\velkora.ccc"
  File "${CONTENT}\velkora.cft"
  File "${CONTENT}\arcade.men"
  File "${CONTENT}\vksound.wav"
  File "${CONTENT}\shot.wav"
  File "${CONTENT}\Karn.BMP"
  ; The folders whole, less the repository's own files.
  File /r /x .gitattributes "${CONTENT}\Coaching"
  File /r /x .gitattributes "${CONTENT}\Fonts"
  File /r /x .gitattributes "${CONTENT}\Game"
  File /r /x .gitattributes "${CONTENT}\Images"
  File /r /x .gitattributes "${CONTENT}\Layouts4"
  File /r /x .gitattributes "${CONTENT}\Messages"
  File /r /x .gitattributes "${CONTENT}\Public"
  File /r /x .gitattributes "${CONTENT}\Scenes"
  File /r /x .gitattributes "${CONTENT}\sound"
  File /r /x .gitattributes "${CONTENT}\VKManual"

  WriteUninstaller "$INSTDIR\Uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Velkora"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "4.0.0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Only what the installer put there goes: files the user made in the folder stay.
Section "Uninstall"
  Delete "$INSTDIR\VK2.exe"
  Delete "$INSTDIR\Textor32.dll"
  Delete "$INSTDIR\VKGraph.dll"
  Delete "$INSTDIR\Trajex.dll"
  Delete "$INSTDIR\VKMotion.exe"
  Delete "$INSTDIR\Quillset.exe"
  Delete "$INSTDIR\caldefaults.txt"
  Delete "$INSTDIR\caldefaultsnew.txt"
  Delete "$INSTDIR\velkora.car"
  Delete "$INSTDIR\velkora.ccc"
  Delete "$INSTDIR\velkora.cft"
  Delete "$INSTDIR\arcade.men"
  Delete "$INSTDIR\vksound.wav"
  Delete "$INSTDIR\shot.wav"
  Delete "$INSTDIR\Karn.BMP"
  RMDir /r "$INSTDIR\Coaching"
  RMDir /r "$INSTDIR\Fonts"
  RMDir /r "$INSTDIR\Game"
  RMDir /r "$INSTDIR\Images"
  RMDir /r "$INSTDIR\Layouts4"
  RMDir /r "$INSTDIR\Messages"
  RMDir /r "$INSTDIR\Public"
  RMDir /r "$INSTDIR\Scenes"
  RMDir /r "$INSTDIR\sound"
  RMDir /r "$INSTDIR\VKManual"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
