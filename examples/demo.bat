@echo off
rem The toolset's main job on the example data, in cmd.exe: split the level pack into level files,
rem join them with the compressor, build the data image and check it against its build list, patch
rem it into the game binary, and copy the head of the patched binary.
rem Usage: demo.bat [OUT_DIR]   (default demo-out, made in the current directory)
rem OUT_DIR is made anew: it must not exist, be empty, or be one the demo made before (it holds the
rem demo's mark, .vlxtools-demo, which demo.sh writes with the same bytes). Any other is refused.
rem The programs are taken from ..\bin beside this folder, as the zip holds them; set DEMO_BIN to
rem use others. Each command is shown as it would be typed, then run, and its status is checked.
setlocal
set "here=%~dp0"
if not defined DEMO_BIN set "DEMO_BIN=%here%..\bin"
set "out=%~1"
if "%out%"=="" set "out=demo-out"

set "mark=.vlxtools-demo"
if exist "%out%\%mark%" (
  rmdir /s /q "%out%"
) else if exist "%out%" (
  for /f "delims=" %%n in ('dir /a /b "%out%" 2^>nul') do goto refused
)
mkdir "%out%\levels"
if errorlevel 1 goto failed
> "%out%\%mark%" echo Made by the vlxtools demo, which replaces this directory whole when it runs again.
if errorlevel 1 goto failed
xcopy /e /i /q /y "%here%data" "%out%" >nul
if errorlevel 1 goto failed
copy /y "%here%GAME.BIN" "%out%" >nul
if errorlevel 1 goto failed
copy /y "%here%levels.txt" "%out%" >nul
if errorlevel 1 goto failed
cd /d "%out%"
if errorlevel 1 goto failed

cd levels
echo.
echo ^> lvlcarve ..\levels.txt
"%DEMO_BIN%\lvlcarve.exe" ..\levels.txt
if errorlevel 1 goto failed
echo (expected: level 4 of the example pack has more than 18 rows, so it gets no level file)
rem lvlmerge runs the compressor as APACK.EXE of the current directory.
copy /y "%DEMO_BIN%\apack.exe" APACK.EXE >nul
if errorlevel 1 goto failed
echo.
echo ^> lvlmerge LEVELS.TSR
"%DEMO_BIN%\lvlmerge.exe" LEVELS.TSR
if errorlevel 1 goto failed
cd ..
echo.
echo ^> vlxbuild BUILD.LST DATA.VLX
"%DEMO_BIN%\vlxbuild.exe" BUILD.LST DATA.VLX
if errorlevel 1 goto failed
echo.
echo ^> vlxinfo check DATA.VLX BUILD.LST
"%DEMO_BIN%\vlxinfo.exe" check DATA.VLX BUILD.LST
if errorlevel 1 goto failed
rem In cmd.exe a $ needs no quotes; quotes would reach the program as part of the word.
echo.
echo ^> vlxpatch GAME.BIN $2000 DATA.VLX
"%DEMO_BIN%\vlxpatch.exe" GAME.BIN $2000 DATA.VLX
if errorlevel 1 goto failed
echo.
echo ^> headcopy GAME.BIN HEAD.BIN 8192
"%DEMO_BIN%\headcopy.exe" GAME.BIN HEAD.BIN 8192
if errorlevel 1 goto failed

echo.
echo Results in %CD%:
dir /b levels\LEVELS.TSR DATA.VLX GAME.BIN HEAD.BIN
exit /b 0

:refused
>&2 echo demo.bat: %out% is not an empty directory and holds no %mark%: the demo did not make it and leaves it alone
exit /b 1

:failed
echo demo.bat: the last command failed (status %errorlevel%)
exit /b 1
