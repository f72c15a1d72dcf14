@echo off
rem Converts tarvenik sources with tarvenik2trk.exe, which stands beside
rem this file:
rem   convert-all.bat [file or folder]...
rem Converts each file named and every .txt in each folder named; with no
rem names, every .txt in the current folder. Files and folders dropped on
rem this file in Explorer arrive as names; double-clicked, it says how to
rem use it. Names each source that fails and ends with exit status 1 if any
rem did. Started from Explorer, it waits for a key before its window closes.
rem Names are handed on in variables, not as arguments of "call", which
rem would double their "^" and expand their "%".
setlocal EnableExtensions DisableDelayedExpansion
set "tool=%~dp0tarvenik2trk.exe"
set "namefile=%TEMP%\convert-all-%RANDOM%.txt"
set failed=0
call :find_explorer
if not "%~1"=="" goto next_name
if %explorer%==1 goto usage
set "folder=%CD%"
call :convert_folder
goto done

:next_name
if "%~1"=="" goto done
set "source=%~f1"
set "folder=%~f1"
if exist "%~f1\*" (call :convert_folder) else call :convert
shift
goto next_name

:usage
echo Drop tarvenik sources (.txt files), or folders that hold them, on
echo convert-all.bat: it converts them into track files with the
echo tarvenik2trk.exe beside it.
goto done

:done
del "%namefile%" 2>nul
if %explorer%==1 pause
if not %failed%==0 exit /b 1
exit /b 0

rem Sets explorer to 1 when Explorer started this file (a double click or a
rem drop): it runs cmd /c ""this file" names", while a command prompt runs
rem it as a command of its own. The quotes become "#" first, since the line
rem may hold "&" outside quotes; wine's cmd leaves %cmdcmdline% empty, and
rem then the first line leaves a quote for the second.
:find_explorer
set "line=%cmdcmdline:"=#%"
set "line=%line:"=#%"
set explorer=0
if not "%line:/c ##=%"=="%line%" set explorer=1
exit /b

rem Converts every .txt in %folder%. pushd, because not every cmd searches
rem a folder with a blank in its name by a pattern in quotes.
:convert_folder
pushd "%folder%" && goto convert_found
for %%s in ("%folder%") do echo failed: %%~s
set failed=1
exit /b
:convert_found
for %%f in (*.txt) do (
  set "source=%%~ff"
  call :convert_txt
)
popd
exit /b

rem "*.txt" also finds names such as "a.txt1" and "a.txt_old", whose short
rem names end in ".TXT": those are left alone.
:convert_txt
for %%s in ("%source%") do set "extension=%%~xs"
if /i not "%extension%"==".txt" exit /b

rem Converts %source%. The name goes to the tool in quotes, from a file: a
rem pipe would hand the line to a second cmd, which parses it again.
:convert
for %%s in ("%source%") do echo %%~s
> "%namefile%" echo "%source%"
"%tool%" < "%namefile%"
rem Test with "not ... == 0": the status is -1 when a track file cannot be
rem written, and "if errorlevel 1" is false for -1.
if not %ERRORLEVEL%==0 (
  echo.
  for %%s in ("%source%") do echo failed: %%~s
  set failed=1
)
echo.
exit /b
