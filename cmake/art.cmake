# Renders the program's pictures from the drawings in res/art: icons of several sizes (.ico) and
# large PNG sources that the program scales itself. The results land in <build>/src/res, where
# panewright.rc finds them as "res/<name>". Every drawing takes its colours from palette.css.

find_program(PANEWRIGHT_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(PANEWRIGHT_ICOTOOL icotool REQUIRED)

set(PANEWRIGHT_ART_SOURCE ${PROJECT_SOURCE_DIR}/res/art)
set(PANEWRIGHT_ART_OUTPUT ${PROJECT_BINARY_DIR}/src/res)
set(PANEWRIGHT_ART_WORK ${PROJECT_BINARY_DIR}/art)
file(MAKE_DIRECTORY ${PANEWRIGHT_ART_OUTPUT} ${PANEWRIGHT_ART_WORK})

# Sizes for the small pictures: 100 % to 400 % of the 16-pixel menu size.
set(PANEWRIGHT_SMALL_SIZES 16 20 24 32 40 48 64)

function(panewright_render svg png width height)
    set(PANEWRIGHT_RENDER_COMMAND COMMAND ${PANEWRIGHT_RSVG_CONVERT}
        -s ${PANEWRIGHT_ART_SOURCE}/palette.css -w ${width} -h ${height} -o ${png}
        ${PANEWRIGHT_ART_SOURCE}/${svg} PARENT_SCOPE)
endfunction()

# res/<name>.ico from res/art/<drawing>.svg with one image per size. Images of 48 pixels and
# more are stored as PNG (which the system reads since Windows Vista), which keeps the program
# small; the smaller ones stay bitmaps for the fastest loading.
function(panewright_icon name drawing)
    set(commands)
    set(images)
    foreach(size IN LISTS ARGN)
        set(png ${PANEWRIGHT_ART_WORK}/${name}-${size}.png)
        panewright_render(${drawing}.svg ${png} ${size} ${size})
        list(APPEND commands ${PANEWRIGHT_RENDER_COMMAND})
        if(size GREATER_EQUAL 48)
            list(APPEND images -r ${png})
        else()
            list(APPEND images ${png})
        endif()
    endforeach()
    set(ico ${PANEWRIGHT_ART_OUTPUT}/${name}.ico)
    add_custom_command(OUTPUT ${ico} ${commands}
        COMMAND ${PANEWRIGHT_ICOTOOL} -c -b 32 -o ${ico} ${images}
        DEPENDS ${PANEWRIGHT_ART_SOURCE}/${drawing}.svg ${PANEWRIGHT_ART_SOURCE}/palette.css
        COMMENT "Rendering ${name}.ico" VERBATIM)
    set_property(GLOBAL APPEND PROPERTY PANEWRIGHT_ART_FILES ${ico})
endfunction()

# res/<name>.png at `scale` times its design size, a source the program scales down.
function(panewright_picture name drawing width96 height96 scale)
    math(EXPR width "${width96} * ${scale}")
    math(EXPR height "${height96} * ${scale}")
    set(png ${PANEWRIGHT_ART_OUTPUT}/${name}.png)
    panewright_render(${drawing}.svg ${png} ${width} ${height})
    add_custom_command(OUTPUT ${png} ${PANEWRIGHT_RENDER_COMMAND}
        DEPENDS ${PANEWRIGHT_ART_SOURCE}/${drawing}.svg ${PANEWRIGHT_ART_SOURCE}/palette.css
        COMMENT "Rendering ${name}.png" VERBATIM)
    set_property(GLOBAL APPEND PROPERTY PANEWRIGHT_ART_FILES ${png})
endfunction()

panewright_icon(app app 16 20 24 32 40 48 64 128 256)
foreach(name arrow_refresh full-screen-icon arrow exit help flag feedback about tick_button copy
        close)
    panewright_icon(${name} ${name} ${PANEWRIGHT_SMALL_SIZES})
endforeach()
panewright_icon(like like 32 40 48 64 96 128)
panewright_icon(dislike dislike 32 40 48 64 96 128)
panewright_picture(logo logo 344 105 4)
panewright_picture(egg cat 320 214 4)

# The installer's welcome and finish picture, 164 x 314: NSIS reads only bitmaps, so it is
# rendered like the others and turned into a 24-bit bitmap by a small converter built for this
# machine (the build machine's C compiler and zlib).
find_program(PANEWRIGHT_HOST_CC NAMES cc gcc REQUIRED)
set(PANEWRIGHT_PNG_TO_BMP ${PANEWRIGHT_ART_WORK}/png_to_bmp)
add_custom_command(OUTPUT ${PANEWRIGHT_PNG_TO_BMP}
    COMMAND ${PANEWRIGHT_HOST_CC} -O2 -o ${PANEWRIGHT_PNG_TO_BMP}
        ${PROJECT_SOURCE_DIR}/cmake/png_to_bmp.c -lz
    DEPENDS ${PROJECT_SOURCE_DIR}/cmake/png_to_bmp.c
    COMMENT "Building the bitmap converter" VERBATIM)
set(installer_png ${PANEWRIGHT_ART_WORK}/installer.png)
set(installer_bmp ${PANEWRIGHT_ART_OUTPUT}/installer.bmp)
panewright_render(installer.svg ${installer_png} 164 314)
add_custom_command(OUTPUT ${installer_bmp} ${PANEWRIGHT_RENDER_COMMAND}
    COMMAND ${PANEWRIGHT_PNG_TO_BMP} ${installer_png} ${installer_bmp}
    DEPENDS ${PANEWRIGHT_PNG_TO_BMP} ${PANEWRIGHT_ART_SOURCE}/installer.svg
        ${PANEWRIGHT_ART_SOURCE}/palette.css
    COMMENT "Rendering installer.bmp" VERBATIM)
set_property(GLOBAL APPEND PROPERTY PANEWRIGHT_ART_FILES ${installer_bmp})

get_property(PANEWRIGHT_ART_FILES GLOBAL PROPERTY PANEWRIGHT_ART_FILES)
add_custom_target(pw_art DEPENDS ${PANEWRIGHT_ART_FILES})

# A target that compiles panewright.rc waits for the pictures and is rebuilt when one changes.
function(panewright_use_art target)
    add_dependencies(${target} pw_art)
    get_property(files GLOBAL PROPERTY PANEWRIGHT_ART_FILES)
    set_property(SOURCE ${PROJECT_SOURCE_DIR}/src/app/panewright.rc APPEND PROPERTY
        OBJECT_DEPENDS ${files})
endfunction()

# The licence agreement travels beside the program.
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/license.txt
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/res/license.txt
        ${PROJECT_BINARY_DIR}/license.txt
    DEPENDS ${PROJECT_SOURCE_DIR}/res/license.txt VERBATIM)
add_custom_target(pw_license ALL DEPENDS ${PROJECT_BINARY_DIR}/license.txt)
