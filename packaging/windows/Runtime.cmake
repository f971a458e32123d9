# For the Windows build, before any target: the compiler's runtime libraries, the folders Wine
# loads the libraries from, and Wine as the emulator that CTest and CMake run the build's
# programs with.
set(MIRELO_RUNTIME_DLLS)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
        message(FATAL_ERROR "The compiler's ${dll} is not found")
    endif()
    list(APPEND MIRELO_RUNTIME_DLLS ${path})
endforeach()

set(MIRELO_SETUP ${CMAKE_BINARY_DIR}/Mirelo-${PROJECT_VERSION}-setup.exe)
set(MIRELO_ZIP ${CMAKE_BINARY_DIR}/Mirelo-${PROJECT_VERSION}-portable.zip)

if(CMAKE_CROSSCOMPILING)
    set(MIRELO_LINUX_BUILD ${PROJECT_SOURCE_DIR}/build
        CACHE PATH "The Linux build whose texts the Windows build's must equal")
    find_program(MIRELO_WINE64 wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    # The server of the same Wine, beside the program or beside what it links to.
    get_filename_component(wine_dir ${MIRELO_WINE64} DIRECTORY)
    file(REAL_PATH ${MIRELO_WINE64} wine_real)
    get_filename_component(wine_real_dir ${wine_real} DIRECTORY)
    find_program(MIRELO_WINESERVER NAMES wineserver wineserver64 PATHS ${wine_dir} ${wine_real_dir}
        NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
    get_filename_component(qt_bin ${qt_core_dll} DIRECTORY)
    set(dirs ${qt_bin})
    foreach(path ${MIRELO_RUNTIME_DLLS})
        get_filename_component(dir ${path} DIRECTORY)
        list(APPEND dirs ${dir})
    endforeach()
    list(REMOVE_DUPLICATES dirs)
    set(MIRELO_WINEPATH "")
    foreach(dir ${dirs})
        string(REPLACE "/" "\\\\" dir "${dir}")
        string(APPEND MIRELO_WINEPATH "Z:${dir};")
    endforeach()
    configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                         WORLD_READ WORLD_EXECUTE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
endif()
