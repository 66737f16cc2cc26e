# Writes the service worker from its template to OUTPUT: the names of the
# page's files in the folder SITE and a version made of their contents, so
# that each build with other files is a new version of the offline app.
#   cmake -DSITE=dir -DTEMPLATE=sw.js.in -DFILES=a,b,c -DOUTPUT=sw.js -P stamp_worker.cmake
string(REPLACE "," ";" FILES "${FILES}")
set(contents "")
set(names "")
foreach(file ${FILES})
  file(SHA256 ${SITE}/${file} hash)
  string(APPEND contents "${file} ${hash}\n")
  list(APPEND names "'${file}'")
endforeach()
string(SHA256 version "${contents}")
string(SUBSTRING ${version} 0 16 SITE_VERSION)
list(JOIN names ", " SITE_FILES)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
