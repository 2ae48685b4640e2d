# Writes a Windows Installer package from a staged program folder with wixl (msitools).
#   cmake -DWIXL=<wixl> -DWXS=<.wxs> -DSTAGE=<folder> -DOUTPUT=<.msi> -DVERSION=<x.y.z>
#         -DPUBLISHER=<text> -DUPGRADE_CODE=<{guid}> -P build_msi.cmake
# wixl looks for the files the package names in the folder it runs in, so it runs in the staging
# folder. The size shown in the list of installed programs is that of the staged files, in KiB.
foreach(required WIXL WXS STAGE OUTPUT VERSION PUBLISHER UPGRADE_CODE)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "build_msi.cmake: -D${required}=... is missing")
  endif()
endforeach()

file(GLOB staged LIST_DIRECTORIES false ${STAGE}/*)
set(bytes 0)
foreach(file ${staged})
  file(SIZE ${file} size)
  math(EXPR bytes "${bytes} + ${size}")
endforeach()
math(EXPR kib "(${bytes} + 1023) / 1024")

execute_process(
  COMMAND ${WIXL} --arch x64 -D Version=${VERSION} -D Publisher=${PUBLISHER}
          -D UpgradeCode=${UPGRADE_CODE} -D EstimatedSize=${kib} -o ${OUTPUT} ${WXS}
  WORKING_DIRECTORY ${STAGE}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "wixl could not write ${OUTPUT}")
endif()
