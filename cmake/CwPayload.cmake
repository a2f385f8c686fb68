# The installer's payload: the folder `setup` installs from, laid out as
# its file list names the files (setup beside Program/, Standard/, File/,
# Backup/ and Temp/).  Only installed when asked for by its component:
#
#   cmake --install build --prefix <folder> --component payload
#
# A full "cmake --install" (the packagers' layout, programs in bin/) leaves
# it out.  The programs come from the build's programs folder, the help
# pages from beside them, the default files and read-me texts from
# setup/data/payload, the drafting-standard kind list from cad/res/data.
set(_cw_payload COMPONENT payload EXCLUDE_FROM_ALL)
foreach(_p Tevara7 Lumeno7 Orvix7 Halvion7 Sarneth)
  if(TARGET ${_p})
    install(TARGETS ${_p} RUNTIME DESTINATION Program ${_cw_payload})
  endif()
endforeach()
if(TARGET setup)
  install(TARGETS setup RUNTIME DESTINATION . ${_cw_payload})
endif()
if(TARGET tevara7_help)
  install(DIRECTORY ${CW_PROGRAM_DIR}/help DESTINATION Program ${_cw_payload})
endif()
if(TARGET Lumeno7)
  install(DIRECTORY ${CW_PROGRAM_DIR}/help-lumeno DESTINATION Program ${_cw_payload})
endif()
if(TARGET Orvix7)
  install(DIRECTORY ${CW_PROGRAM_DIR}/help-orvix DESTINATION Program ${_cw_payload})
endif()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/setup/data/payload/ DESTINATION . ${_cw_payload})
install(FILES ${CMAKE_SOURCE_DIR}/cad/res/data/Standard/CadKind.std DESTINATION Standard ${_cw_payload})
