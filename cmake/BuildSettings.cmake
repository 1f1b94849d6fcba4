# The fixed credit and contact texts of the page footer and the entry form.
# They are settings of the build: override any of them with -D on the cmake
# command line. Lengths that the screen layout depends on are checked here.

set(DIRLUME_PROGRAM_HOME_ADDRESS "https://example.org/dirlume/"
    CACHE STRING "Target of the DIRLUME credit link in the page footer")
set(DIRLUME_AUTHOR_CREDIT " (c) 2026 by <a HREF=\"mailto:sysop@example.org\">A. Sysop"
    CACHE STRING "Footer credit after the version: a blank, year, author, an open e-mail link")
set(DIRLUME_MAKER_HOME_ADDRESS "https://example.org/"
    CACHE STRING "Target of the maker's home page link in the page footer")
set(DIRLUME_MAKER_HOME_LABEL "example.org"
    CACHE STRING "Visible text of the maker's home page link")
set(DIRLUME_TITLE_CREDIT " by A. Sysop 2026"
    CACHE STRING "Credit after the version on the form's title line (17 characters)")
set(DIRLUME_CONTACT_LINE "       To contact author : sysop@example.org or https://example.org/dirlume     "
    CACHE STRING "Contact line across row 14 of the form (80 characters)")

function(dirlume_require_length setting expected)
  string(LENGTH "${${setting}}" actual)
  if(NOT actual EQUAL expected)
    message(FATAL_ERROR "${setting} must be exactly ${expected} characters long, not ${actual}: \"${${setting}}\"")
  endif()
endfunction()
# The version as the form and the page show it.
set(DIRLUME_VERSION_TEXT "${PROJECT_VERSION}R")

dirlume_require_length(DIRLUME_TITLE_CREDIT 17)
dirlume_require_length(DIRLUME_CONTACT_LINE 80)

string(SUBSTRING "${DIRLUME_AUTHOR_CREDIT}" 0 1 first)
if(NOT first STREQUAL " ")
  message(FATAL_ERROR "DIRLUME_AUTHOR_CREDIT must begin with a blank")
endif()
foreach(setting DIRLUME_PROGRAM_HOME_ADDRESS DIRLUME_AUTHOR_CREDIT DIRLUME_MAKER_HOME_ADDRESS
                DIRLUME_MAKER_HOME_LABEL DIRLUME_TITLE_CREDIT DIRLUME_CONTACT_LINE)
  string(FIND "${${setting}}" ")dirlume\"" found)
  if(NOT found EQUAL -1)
    message(FATAL_ERROR "${setting} may not contain the text )dirlume\"")
  endif()
endforeach()

# Where `dirlume serve`'s helper program is installed, from the folder the
# program is installed in: libexec/dirlume/ under the same prefix, so that
# it is found wherever the package is put.
include(GNUInstallDirs)
set(DIRLUME_HELPER_FOLDER ${CMAKE_INSTALL_LIBEXECDIR}/dirlume)
file(RELATIVE_PATH DIRLUME_HELPER_FOLDER_FROM_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${DIRLUME_HELPER_FOLDER})

set(DIRLUME_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/cmake/build_settings.h.in ${DIRLUME_GENERATED_DIR}/build_settings.h @ONLY)
