# The glyph table of the graphic windows' fonts (platform/raster/GlyphTable.h):
# a program of the build lays every character and pair of characters of each
# face and size out with this machine's fonts on Qt's offscreen platform, and
# writes what it found as a source of the raster layer. The table is made
# here, in the build tree, never kept in the sources: it stands for the fonts
# of the machine that built the program, and the program checks at run time
# that they are still the fonts it finds.
find_package(Fontconfig REQUIRED)
add_executable(make_glyph_table platform/raster/tools/MakeGlyphTable.cpp
  platform/raster/RasterFont.cpp)
target_include_directories(make_glyph_table PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(make_glyph_table PRIVATE Qt6::Gui Fontconfig::Fontconfig)
# A tool of the build, not part of the program: optimised and without the
# sanitizers or the fuzzers' coverage in every build, where it would only
# make the build wait (it lays out some 180,000 texts).
target_compile_options(make_glyph_table PRIVATE -O2 -fno-sanitize=all)
target_link_options(make_glyph_table PRIVATE -fno-sanitize=all)
set(TARVEN_GLYPH_TABLE ${CMAKE_BINARY_DIR}/generated/GlyphTableData.cpp)
add_custom_command(OUTPUT ${TARVEN_GLYPH_TABLE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
    $<TARGET_FILE:make_glyph_table> ${TARVEN_GLYPH_TABLE}
  DEPENDS make_glyph_table
  COMMENT "Making the glyph table of the graphic windows' fonts"
  VERBATIM)
target_sources(tarven_raster PRIVATE ${TARVEN_GLYPH_TABLE})
