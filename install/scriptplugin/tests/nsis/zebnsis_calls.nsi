; A silent installer that calls every export of ZEBNSIS, as an install script does, and writes
; each pushed result to "zebnsis_calls.txt" beside itself. Built with makensis for the ANSI target.
;   makensis -DPLUGINS=<folder holding x86-ansi\ZEBNSIS.dll> -DOUTFILE=<installer> zebnsis_calls.nsi
Unicode false
!addplugindir /x86-ansi "${PLUGINS}\x86-ansi"
OutFile "${OUTFILE}"
Name "ZEBNSIS calls"
RequestExecutionLevel admin
SilentInstall silent
InstallDir "$TEMP"

Var results
!define SERVICE "VelkoraNsisTestService"
!define PORTS "{4D36E978-E325-11CE-BFC1-08002BE10318}"
!define PORTSKEY "SYSTEM\CurrentControlSet\Control\Class\${PORTS}"
!define FILTERS "VelkoraNsisUpperFilters"

; Writes "label=" and the value on top of the stack, popping it.
!macro Result label
  Pop $0
  FileWrite $results "${label}=$0$\r$\n"
!macroend

; Writes what the reg tool says of the filter list.
!macro FilterList
  nsExec::ExecToStack '"$SYSDIR\reg.exe" query "HKLM\${PORTSKEY}" /v ${FILTERS}'
  Pop $0
  Pop $1
  FileWrite $results "reg query ($0):$\r$\n$1"
!macroend

Section
  FileOpen $results "$EXEDIR\zebnsis_calls.txt" w

  ; Missing arguments: nothing but -87 comes back.
  ZEBNSIS::_StartService
  !insertmacro Result "StartService without a name"

  ; Services, with the test service beside the installer.
  Push "${SERVICE}"
  ZEBNSIS::_RemoveService
  Pop $0
  Push "manual"
  Push '"$EXEDIR\zebnsis_test_service.exe"'
  Push "Installed by the test installer"
  Push "Velkora NSIS test"
  Push "${SERVICE}"
  ZEBNSIS::_InstallService
  !insertmacro Result "InstallService"
  Push "auto"
  Push '"$EXEDIR\zebnsis_test_service.exe" /again'
  Push "Installed again"
  Push "Velkora NSIS test 2"
  Push "${SERVICE}"
  ZEBNSIS::_InstallService
  !insertmacro Result "InstallService again"
  ReadRegDWORD $0 HKLM "SYSTEM\CurrentControlSet\Services\${SERVICE}" "Start"
  FileWrite $results "start type=$0$\r$\n"
  Push "${SERVICE}"
  ZEBNSIS::_StartService
  !insertmacro Result "StartService"
  Push "${SERVICE}"
  ZEBNSIS::_StartService
  !insertmacro Result "StartService again"
  Push "${SERVICE}"
  ZEBNSIS::_StopService
  !insertmacro Result "StopService"
  Push "${SERVICE}"
  ZEBNSIS::_StopService
  !insertmacro Result "StopService again"
  Push "Tcpip, Afd"
  Push "3"
  Push "${SERVICE}"
  ZEBNSIS::_ChangeServiceConfig
  !insertmacro Result "ChangeServiceConfig"
  ReadRegDWORD $0 HKLM "SYSTEM\CurrentControlSet\Services\${SERVICE}" "Start"
  FileWrite $results "start type=$0$\r$\n"
  Push "2"
  Push "1"
  Push "none"
  Push "restart"
  Push "restart"
  Push "${SERVICE}"
  ZEBNSIS::_SetServiceRecovery
  !insertmacro Result "SetServiceRecovery"
  Push "${SERVICE}"
  ZEBNSIS::_RemoveService
  !insertmacro Result "RemoveService"
  Push "${SERVICE}"
  ZEBNSIS::_RemoveService
  !insertmacro Result "RemoveService again"

  ; The Ports filter, on a value of the test's own under the Ports class key.
  ; The list's states are shown by the system's reg tool, written into the results.
  nsExec::Exec '"$SYSDIR\reg.exe" add "HKLM\${PORTSKEY}" /v ${FILTERS} /t REG_MULTI_SZ /d "serenum\0zebpt" /f'
  Pop $0
  Push "${FILTERS}"
  Push "{00000000-0000-0000-0000-000000000000}"
  Push "Velkora port filter"
  Push "VAVUD"
  ZEBNSIS::_InstallClassFilterDriver
  !insertmacro Result "InstallClassFilterDriver with a wrong class"
  Push "${FILTERS}"
  Push "${PORTS}"
  Push "Velkora port filter"
  Push "VAVUD"
  ZEBNSIS::_InstallClassFilterDriver
  !insertmacro Result "InstallClassFilterDriver"
  !insertmacro FilterList
  Push "${FILTERS}"
  Push "${PORTS}"
  Push "VAVUD"
  ZEBNSIS::_RemoveClassFilterDriver
  !insertmacro Result "RemoveClassFilterDriver"
  !insertmacro FilterList
  DeleteRegValue HKLM "${PORTSKEY}" "${FILTERS}"
  Push "VAVUD"
  ZEBNSIS::_RemoveService
  Pop $0
  Push ""
  ZEBNSIS::_RestartClass
  !insertmacro Result "RestartClass"
  ZEBNSIS::_RemoveRM8Devices
  !insertmacro Result "RemoveRM8Devices"

  ; System queries.
  Push "1"
  Push "127.0.0.1"
  ZEBNSIS::_IsTcpPortListening
  !insertmacro Result "IsTcpPortListening on a closed port"
  ZEBNSIS::_IsTerminalServicesEnabled
  !insertmacro Result "IsTerminalServicesEnabled"
  FileOpen $1 "$EXEDIR\zebnsis_calls.acl" w
  FileClose $1
  Push "D:(A;;FA;;;SY)(A;;FR;;;WD)"
  Push "$EXEDIR\zebnsis_calls.acl"
  ZEBNSIS::_SetPermissions
  !insertmacro Result "SetPermissions"
  Push "D:(A;;FA;;;WD)"
  Push "$EXEDIR\zebnsis_calls.acl"
  ZEBNSIS::_SetPermissions
  !insertmacro Result "SetPermissions back"
  Delete "$EXEDIR\zebnsis_calls.acl"
  Push ""
  Push ""
  Push ""
  ZEBNSIS::_GetNetworkPrinterList
  Pop $1
  !insertmacro Result "GetNetworkPrinterList"
  FileWrite $results "printer list=$1$\r$\n"
  Push "velkoramon.dll"
  Push "Velkora Test Monitor"
  ZEBNSIS::_AddMonitor
  !insertmacro Result "AddMonitor of a library that is not there"
  Push "Velkora No Such Monitor"
  ZEBNSIS::_DeleteMonitor
  !insertmacro Result "DeleteMonitor"

  ; Not elevated the program starts directly; elevated a task is registered. Either way it pushes 0 or 1.
  Push "0"
  Push "$EXEDIR"
  Push "/c exit"
  Push "$SYSDIR\cmd.exe"
  ZEBNSIS::_RunAsStdUser
  !insertmacro Result "RunAsStdUser"

  ZEBNSIS::_Unload
  FileWrite $results "done$\r$\n"
  FileClose $results
SectionEnd
