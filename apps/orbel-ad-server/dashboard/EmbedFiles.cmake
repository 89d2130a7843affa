# Writes OUTPUT, a C++ source that holds each file of FILES as a raw string literal and
# answers findDashboardFile(name). Run at build time: cmake -DOUTPUT=... -DFILES="a;b" -P this.
set(delimiter "skx_file")
set(entries "")
foreach(file ${FILES})
  file(READ ${file} content)
  string(FIND "${content}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${file} holds the text )${delimiter}\" and cannot be built in")
  endif()
  get_filename_component(name ${file} NAME)
  string(APPEND entries "    {\"${name}\", R\"${delimiter}(${content})${delimiter}\"},\n")
endforeach()
file(WRITE ${OUTPUT}.tmp "// Made by EmbedFiles.cmake from dashboard/static; edit those files instead.
#include \"apps/orbel-ad-server/dashboard/DashboardFiles.h\"

namespace adserver {
namespace {

const DashboardFile kFiles[] = {
${entries}};

}  // namespace

const DashboardFile* findDashboardFile(std::string_view name) {
    for (const DashboardFile& file : kFiles) {
        if (file.name == name) return &file;
    }
    return nullptr;
}

}  // namespace adserver
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
