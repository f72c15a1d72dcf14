@echo off
rem Converts every .txt source in the current folder with tarvenik2trk.exe,
rem which stands beside this file. Names each source that fails and ends
rem with exit status 1 if any did.
rem   convert-all.bat
setlocal
set failed=0
for %%f in (*.txt) do call :convert "%%f"
if not %failed%==0 exit /b 1
exit /b 0

:convert
echo "%~1"| "%~dp0tarvenik2trk.exe"
rem Test for failure with "not ... == 0": the status is -1 when a track file
rem cannot be written, and "if errorlevel 1" is false for -1.
if not %ERRORLEVEL%==0 (
  echo.
  echo failed: %~1
  set failed=1
)
echo.
exit /b
