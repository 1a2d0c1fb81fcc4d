# Fails when code names a message by its bare number instead of its name in
# src/base/message_ids.h: a message function called with an integer literal as the id, or a
# recorded message id compared with one. The number stays the enum value; only the name may
# appear in code.
# Files in a fixtures/ folder below a checked folder are test data and left alone.
#   cmake -DSOURCE_DIRS=src,tests -P scripts/check_message_ids.cmake
if(NOT SOURCE_DIRS)
    message(FATAL_ERROR "pass -DSOURCE_DIRS=<folders to check, separated by commas>")
endif()
string(REPLACE "," ";" SOURCE_DIRS "${SOURCE_DIRS}")

# Blanks stand for any run of spaces, tabs and line breaks (the lines are joined first).
set(id_first "(ResString|ShowMessageBox|CountMessages) ?\\( ?[0-9]+ ?[,)]")
set(id_second "(ShowMessage|MessageText|AskInEditor) ?\\([^,();]*, ?[0-9]+ ?[,)]")
set(compared "(\\.id|->message|\\.message|[iI]ds\\(\\)(\\.back\\(\\)|\\.front\\(\\)|\\.at\\([0-9]+\\)|<[0-9]+>)) ?(==|!=|,) ?[0-9]+")
# A function name must not end a longer identifier; a member access needs no such start.
set(patterns "(^|[^A-Za-z0-9_])${id_first}" "(^|[^A-Za-z0-9_])${id_second}" "${compared}")

set(faults 0)
foreach(dir ${SOURCE_DIRS})
    get_filename_component(dir "${dir}" ABSOLUTE)
    file(GLOB_RECURSE sources RELATIVE ${dir} ${dir}/*.h ${dir}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "(^|/)fixtures/")
    get_filename_component(dir_name ${dir} NAME)
    foreach(source ${sources})
        file(READ ${dir}/${source} text)
        # One line, single blanks: a call may spread over several lines.
        string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")
        # Square brackets would hold CMake's list apart: an index [0] reads <0>.
        string(REPLACE "[" "<" text "${text}")
        string(REPLACE "]" ">" text "${text}")
        foreach(pattern ${patterns})
            string(REGEX MATCHALL "${pattern}" hits "${text}")
            foreach(hit ${hits})
                string(REGEX REPLACE "^[^A-Za-z0-9_.-]([A-Za-z])" "\\1" hit "${hit}")
                message(NOTICE "${dir_name}/${source}: \"${hit}\": name the message")
                math(EXPR faults "${faults} + 1")
            endforeach()
        endforeach()
    endforeach()
endforeach()
if(faults GREATER 0)
    message(FATAL_ERROR "${faults} message id(s) given as bare numbers")
endif()
