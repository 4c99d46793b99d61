# The Qt-free Windows sources, as paths relative to this folder: the one list
# the program's build (src/platform/CMakeLists.txt) and the Windows side's own
# project (this folder's CMakeLists.txt) both take.
set(STROVEX_WIN_SOURCES com_dispatch.cpp com_resolver.cpp console.cpp directory_lister.cpp font_list.cpp held_file.cpp
    print_spooler.cpp registry_store.cpp script_file.cpp shell_launcher.cpp variant_value.cpp version_info.cpp
    win_text.cpp)
