# Assembles the sample distribution in build/sample-dist: the installer at its root as Setup.exe,
# the product's files in the distribution layout.
set(OV_SAMPLE_DIST ${CMAKE_BINARY_DIR}/sample-dist)
set(OV_SAMPLE_SOURCE ${PROJECT_SOURCE_DIR}/Product/SampleDistribution)

# The default skin and a deliberately sparse one for fallback tests, drawn by a script.
set(OV_SKINS ${CMAKE_BINARY_DIR}/skins)
add_custom_command(
  OUTPUT "${OV_SKINS}/Standard View/main.xml" "${OV_SKINS}/Sparse/main.xml"
  COMMAND ${CMAKE_COMMAND} -E rm -rf "${OV_SKINS}"
  COMMAND python3 ${PROJECT_SOURCE_DIR}/scripts/make-skin.py "${OV_SKINS}/Standard View"
  COMMAND python3 ${PROJECT_SOURCE_DIR}/scripts/make-skin.py "${OV_SKINS}/Sparse" --sparse
  DEPENDS ${PROJECT_SOURCE_DIR}/scripts/make-skin.py
  COMMENT "Drawing the skins"
  VERBATIM)
add_custom_target(skins DEPENDS "${OV_SKINS}/Standard View/main.xml")

# The promotional pictures of the copy page and the product's font, made by scripts.
set(OV_PROMO ${CMAKE_BINARY_DIR}/promo)
add_custom_command(
  OUTPUT "${OV_PROMO}/Promo1 - English.png"
  COMMAND ${CMAKE_COMMAND} -E rm -rf "${OV_PROMO}"
  COMMAND python3 ${PROJECT_SOURCE_DIR}/scripts/make-promo.py "${OV_PROMO}" 3 English
  DEPENDS ${PROJECT_SOURCE_DIR}/scripts/make-promo.py
  COMMENT "Drawing the promotional pictures"
  VERBATIM)
set(OV_SAMPLE_FONT ${CMAKE_BINARY_DIR}/fonts/AuroraSans.ttf)
add_custom_command(
  OUTPUT ${OV_SAMPLE_FONT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fonts
  COMMAND python3 ${PROJECT_SOURCE_DIR}/scripts/make-test-font.py /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ${OV_SAMPLE_FONT} Aurora
  DEPENDS ${PROJECT_SOURCE_DIR}/scripts/make-test-font.py
  VERBATIM)
# The product's application icon (shortcuts, the uninstall entry), drawn by a script.
set(OV_SAMPLE_ICON ${CMAKE_BINARY_DIR}/art/Application.ico)
add_custom_command(
  OUTPUT ${OV_SAMPLE_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/art
  COMMAND python3 ${PROJECT_SOURCE_DIR}/scripts/make-icon.py ${OV_SAMPLE_ICON}
  DEPENDS ${PROJECT_SOURCE_DIR}/scripts/make-icon.py
  VERBATIM)
# The packages of the distribution's support folder, built from their text sources.
set(OV_PACKAGES ${CMAKE_BINARY_DIR}/packages)
file(GLOB_RECURSE OV_PACKAGE_SOURCES CONFIGURE_DEPENDS "${OV_SAMPLE_SOURCE}/Packages/*")
add_custom_command(
  OUTPUT "${OV_PACKAGES}/Help Extras.kdp"
  COMMAND python3 ${PROJECT_SOURCE_DIR}/scripts/make-packages.py "${OV_SAMPLE_SOURCE}/Packages" "${OV_PACKAGES}"
          --skin "${OV_SKINS}/Sparse" --plugin $<TARGET_FILE:OvSamplePlugin>
  DEPENDS ${PROJECT_SOURCE_DIR}/scripts/make-packages.py ${OV_PACKAGE_SOURCES} "${OV_SKINS}/Sparse/main.xml"
          OvSamplePlugin
  COMMENT "Building the sample packages"
  VERBATIM)
add_custom_target(sample-packages DEPENDS "${OV_PACKAGES}/Help Extras.kdp")
add_custom_target(sample-media DEPENDS "${OV_PROMO}/Promo1 - English.png" ${OV_SAMPLE_FONT} ${OV_SAMPLE_ICON})

add_custom_target(sample-dist ALL
  COMMAND ${CMAKE_COMMAND}
    -DDIST=${OV_SAMPLE_DIST}
    -DSOURCE=${OV_SAMPLE_SOURCE}
    "-DSKIN=${OV_SKINS}/Standard View"
    -DSETUP=$<TARGET_FILE:Setup>
    -DSETUP_WIZARD=$<TARGET_FILE:SetupWizard>
    -DSTARTER=$<TARGET_FILE:InstallStarter>
    -DTOOLS=$<TARGET_FILE:OvTools>
    -DIMAGE=$<TARGET_FILE:OvImage>
    -DREADER=$<TARGET_FILE:OvReader>
    -DMAIN=$<TARGET_FILE:AuroraHallMain>
    -DLAUNCHER=$<TARGET_FILE:AuroraCoreLauncher>
    -DPACKAGE_INSTALLER=$<TARGET_FILE:PackageInstaller>
    -DSERVICE=$<TARGET_FILE:OvService>
    -DCRASH_HANDLER=$<TARGET_FILE:OvCrashHandler>
    -DCOMPONENT=$<TARGET_FILE:OvMediaComponent>
    -DDIRECTX_SETUP=$<TARGET_FILE:DirectXSetup>
    "-DCHECK_VERSION=$<TARGET_FILE:OvAudioCodecs>;$<TARGET_FILE:OvVideoCodecs>"
    -DALWAYS_OVERWRITE=$<TARGET_FILE:OvSystemHelper>
    -DPROMO=${OV_PROMO}
    -DFONT=${OV_SAMPLE_FONT}
    -DICON=${OV_SAMPLE_ICON}
    -DPACKAGES=${OV_PACKAGES}
    -P ${PROJECT_SOURCE_DIR}/cmake/AssembleDistribution.cmake
  DEPENDS skins Setup SetupWizard InstallStarter OvTools OvImage OvReader AuroraHallMain AuroraCoreLauncher PackageInstaller OvService OvCrashHandler
          sample-media sample-packages OvMediaComponent OvAudioCodecs OvVideoCodecs OvSystemHelper DirectXSetup
  COMMENT "Assembling the sample distribution"
  VERBATIM)
