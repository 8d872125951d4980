# Each subsystem with user-visible texts keeps its own German .ts file (written by hand, not by
# lupdate) and registers it here; the executable compiles them all to .qm and embeds them under
# :/i18n, where the application loads every file of the chosen language.
define_property(GLOBAL PROPERTY OMBREL_TS_FILES
  BRIEF_DOCS "German translation sources" FULL_DOCS "Collected .ts files of all subsystems")

function(ombrel_add_ts_files)
  foreach(ts IN LISTS ARGN)
    get_filename_component(abs "${ts}" ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY OMBREL_TS_FILES "${abs}")
  endforeach()
endfunction()
