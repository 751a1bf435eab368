# The fontconfig configuration the tests run under (FONTCONFIG_FILE): exactly the faces of the packages that
# scripts/install-deps.sh installs, with the classic font names mapped to them, so that what a test draws
# does not depend on what else happens to be installed. Sets QV_TEST_ENVIRONMENT for set_tests_properties.

# The files, by package. The DejaVu folder is shared with fonts-dejavu-extra, so its files are named one by
# one; the URW folder belongs to its package alone.
set(QV_TEST_FONT_FILES
  # fonts-dejavu-core
  /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf
  # fonts-droid-fallback: the characters the others lack (CJK)
  /usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf)
# fonts-urw-base35, in its OpenType form (the package's Type 1 copies would only duplicate them).
file(GLOB QV_TEST_URW_FILES /usr/share/fonts/opentype/urw-base35/*.otf)
list(APPEND QV_TEST_FONT_FILES ${QV_TEST_URW_FILES})

# Classic name, then the face that stands for it (README, "Fonts"). The generic names come last: a name no
# face answers to ends in sans-serif.
set(QV_TEST_FONT_ALIASES_TABLE
  "Helvetica=Nimbus Sans" "Arial=Nimbus Sans" "Helvetica Narrow=Nimbus Sans Narrow"
  "Times=Nimbus Roman" "Times New Roman=Nimbus Roman"
  "Courier=Nimbus Mono PS" "Courier New=Nimbus Mono PS"
  "Palatino=P052" "New Century Schoolbook=C059" "Bookman=URW Bookman" "Avant Garde=URW Gothic"
  "Zapf Chancery=Z003" "Zapf Dingbats=D050000L" "Symbol=Standard Symbols PS"
  "Geneva=Nimbus Sans" "Chicago=Nimbus Sans" "Charcoal=Nimbus Sans" "New York=DejaVu Serif"
  "Monaco=DejaVu Sans Mono"
  "sans-serif=DejaVu Sans" "serif=DejaVu Serif" "monospace=DejaVu Sans Mono")

# Every face the table names must be there: the URW set is checked by its faces, the rest by file.
foreach(file ${QV_TEST_FONT_FILES})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "The tests' font ${file} is missing: run scripts/install-deps.sh")
  endif()
endforeach()
foreach(face NimbusSans-Regular NimbusSansNarrow-Regular NimbusRoman-Regular NimbusMonoPS-Regular P052-Roman
             C059-Roman URWBookman-Light URWGothic-Book Z003-MediumItalic D050000L StandardSymbolsPS)
  if(NOT EXISTS /usr/share/fonts/opentype/urw-base35/${face}.otf)
    message(FATAL_ERROR "The tests' font ${face} (fonts-urw-base35) is missing: run scripts/install-deps.sh")
  endif()
endforeach()

# The folder of links fontconfig scans, made anew so that a font dropped from the list leaves it.
set(QV_TEST_FONT_DIR ${PROJECT_BINARY_DIR}/test-fonts/files)
set(QV_TEST_FONT_CACHE ${PROJECT_BINARY_DIR}/test-fonts/cache)
file(REMOVE_RECURSE ${QV_TEST_FONT_DIR})
file(MAKE_DIRECTORY ${QV_TEST_FONT_DIR})
foreach(file ${QV_TEST_FONT_FILES})
  get_filename_component(name ${file} NAME)
  file(CREATE_LINK ${file} ${QV_TEST_FONT_DIR}/${name} SYMBOLIC)
endforeach()

set(QV_TEST_FONT_ALIASES "")
foreach(entry ${QV_TEST_FONT_ALIASES_TABLE})
  string(REGEX MATCH "^([^=]+)=(.+)$" matched "${entry}")
  string(APPEND QV_TEST_FONT_ALIASES
         "  <alias binding=\"same\"><family>${CMAKE_MATCH_1}</family>"
         "<prefer><family>${CMAKE_MATCH_2}</family></prefer></alias>\n")
endforeach()
set(QV_TEST_FONTCONFIG_FILE ${PROJECT_BINARY_DIR}/test-fonts/fonts.conf)
configure_file(${CMAKE_CURRENT_LIST_DIR}/fonts.conf.in ${QV_TEST_FONTCONFIG_FILE} @ONLY)
set(QV_TEST_ENVIRONMENT "FONTCONFIG_FILE=${QV_TEST_FONTCONFIG_FILE}")
