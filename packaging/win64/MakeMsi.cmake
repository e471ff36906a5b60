# CPack's External generator for ase-export's Windows installer: fills in
# ase-export.wxs.in with the files CPack staged (the zip's files) and one
# right-click entry per format of right-click-formats.txt, and builds
# ase-export-VERSION-win64.msi with wixl; msibuild (both of Debian's
# msitools) then adds what wixl has no element for, the program's folder
# appended to the machine's PATH and taken off it again on removal.
find_program(ASE_WIXL wixl)
find_program(ASE_MSIBUILD msibuild)
if(NOT ASE_WIXL OR NOT ASE_MSIBUILD)
  message(FATAL_ERROR "wixl or msibuild is missing: install them with scripts/deps.sh msi")
endif()

# The staged files, in the zip's one folder or at the top.
set(ASE_MSI_STAGE ${CPACK_TEMPORARY_DIRECTORY})
if(EXISTS ${CPACK_TEMPORARY_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}/ase-export.exe)
  set(ASE_MSI_STAGE ${CPACK_TEMPORARY_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME})
endif()
if(NOT EXISTS ${ASE_MSI_STAGE}/ase-export.exe)
  message(FATAL_ERROR "no ase-export.exe among the staged files in ${CPACK_TEMPORARY_DIRECTORY}")
endif()

file(GLOB texts RELATIVE ${ASE_MSI_STAGE} ${ASE_MSI_STAGE}/*.txt)
list(SORT texts)
set(ASE_MSI_TEXTS "")
foreach(text IN LISTS texts)
  string(MAKE_C_IDENTIFIER "${text}" id)
  string(APPEND ASE_MSI_TEXTS
         "            <File Id=\"${id}\" Name=\"${text}\" Source=\"${text}\"/>\n")
endforeach()

file(STRINGS ${CPACK_ASE_MSI_FORMATS} formats REGEX "^[a-z0-9]")
set(ASE_MSI_RIGHT_CLICK "")
foreach(format IN LISTS formats)
  string(APPEND ASE_MSI_RIGHT_CLICK
    "            <RegistryKey Root=\"HKLM\" Key=\"Software\\Classes\\SystemFileAssociations\\.${format}\\shell\\ase-export.convert\">\n"
    "              <RegistryValue Type=\"string\" Value=\"Convert to ASE\"/>\n"
    "              <RegistryValue Name=\"Icon\" Type=\"string\" Value=\"&quot;[INSTALLDIR]ase-export.exe&quot;\"/>\n"
    "              <RegistryValue Key=\"command\" Type=\"string\" Value=\"&quot;[INSTALLDIR]ase-export.exe&quot; &quot;%1&quot;\"/>\n"
    "            </RegistryKey>\n")
endforeach()

file(READ ${CPACK_ASE_MSI_TEMPLATE} template)
string(CONFIGURE "${template}" wxs @ONLY)
# wixl takes the files' sources relative to its working folder.
set(wxsFile ${CPACK_TEMPORARY_DIRECTORY}/ase-export.wxs)
file(WRITE ${wxsFile} "${wxs}")
set(msi ${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.msi)
execute_process(COMMAND ${ASE_WIXL} --arch x64 -o ${msi} ${wxsFile} WORKING_DIRECTORY ${ASE_MSI_STAGE}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "wixl failed on ${wxsFile}")
endif()

# The Environment table: "=-*PATH" sets the machine's (*) PATH on install
# (=) and takes the part added off it on removal (-); "[~];" keeps what PATH
# held and appends to it. Its two actions go where Windows Installer's own
# sequence has them.
execute_process(
  COMMAND ${ASE_MSIBUILD} ${msi}
    -q "CREATE TABLE `Environment` (`Environment` CHAR(72) NOT NULL, `Name` CHAR(255) NOT NULL LOCALIZABLE, `Value` CHAR(255) LOCALIZABLE, `Component_` CHAR(72) NOT NULL PRIMARY KEY `Environment`)"
    -q "INSERT INTO `Environment` (`Environment`, `Name`, `Value`, `Component_`) VALUES ('Path', '=-*PATH', '[~];[INSTALLDIR]', 'Program')"
    -q "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('RemoveEnvironmentStrings', 3300)"
    -q "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('WriteEnvironmentStrings', 5200)"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "msibuild could not add the PATH entry to ${msi}")
endif()
