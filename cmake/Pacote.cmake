# Instalação dos programas ("cmake --install") e o pacote Debian ("cpack -G DEB"), cujas
# dependências vêm das bibliotecas de fato ligadas (dpkg-shlibdeps).

set(MDFE_DOCS ${CMAKE_INSTALL_DATADIR}/doc/lumo-mdfe)
install(TARGETS mdfe mdfe-app sefaz-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS mdfe-impressao RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/lumo-mdfe)
# Relocações só de leitura e ligação imediata nos programas instalados; os de teste, iniciados
# centenas de vezes, ligam sob demanda.
if(NOT MDFE_SANITIZE AND NOT MDFE_TSAN)
  foreach(programa mdfe mdfe-app sefaz-sim mdfe-impressao)
    target_link_options(${programa} PRIVATE -Wl,-z,relro,-z,now)
  endforeach()
endif()
install(FILES ${PROJECT_SOURCE_DIR}/pacote/lumo-mdfe.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/pacote/lumo-mdfe.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/pacote/copyright DESTINATION ${MDFE_DOCS})

# Manual do mdfe gerado da ajuda de cada verbo, os dos outros dois programas e o histórico,
# comprimidos como o Debian pede.
find_program(MDFE_HELP2MAN help2man)
find_program(MDFE_GZIP gzip)
if(MDFE_HELP2MAN AND MDFE_GZIP)
  set(manual ${CMAKE_BINARY_DIR}/pacote/mdfe.1.gz)
  set(historico ${CMAKE_BINARY_DIR}/pacote/changelog.gz)
  add_custom_command(OUTPUT ${manual}
    COMMAND bash ${PROJECT_SOURCE_DIR}/pacote/gerar-manual.sh $<TARGET_FILE:mdfe> ${manual}
    DEPENDS mdfe mdfe-impressao ${PROJECT_SOURCE_DIR}/pacote/gerar-manual.sh VERBATIM)
  add_custom_command(OUTPUT ${historico}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/pacote
    COMMAND sh -c "gzip -9nc '${PROJECT_SOURCE_DIR}/pacote/changelog' > '${historico}'"
    DEPENDS ${PROJECT_SOURCE_DIR}/pacote/changelog VERBATIM)
  set(manuais ${manual})
  foreach(programa mdfe-app sefaz-sim)
    set(comprimido ${CMAKE_BINARY_DIR}/pacote/${programa}.1.gz)
    add_custom_command(OUTPUT ${comprimido}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/pacote
      COMMAND sh -c "gzip -9nc '${PROJECT_SOURCE_DIR}/pacote/${programa}.1' > '${comprimido}'"
      DEPENDS ${PROJECT_SOURCE_DIR}/pacote/${programa}.1 VERBATIM)
    list(APPEND manuais ${comprimido})
  endforeach()
  add_custom_target(documentacao_instalada ALL DEPENDS ${manuais} ${historico})
  install(FILES ${manuais} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${historico} DESTINATION ${MDFE_DOCS})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumo-mdfe)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Lumo")
set(CPACK_PACKAGE_CONTACT "Lumo MDF-e <mdfe@lumo.com.br>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "manifesto eletrônico de documentos fiscais (MDF-e) para transportadoras")
set(CPACK_PACKAGE_DESCRIPTION "Prepara, assina, valida, transmite, encerra, cancela e imprime o
MDF-e (modelo 58, leiaute 3.00) de uma transportadora. Traz o programa
de mesa mdfe-app, a ferramenta de linha de comando mdfe, o simulador
local da autoridade sefaz-sim, os schemas oficiais e o catálogo de
municípios do IBGE.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Carregados em tempo de execução, fora do alcance do dpkg-shlibdeps: o driver do banco
# embutido, a plataforma gráfica, a libcurl (sob demanda, na primeira conversa com um
# servidor), a xmlsec (quando é ela que assina) e a libp11 (quando há token); os dos
# bancos de servidor, só sugeridos.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, qt6-qpa-plugins, qt6-translations-l10n, libcurl4, libxmlsec1-openssl, libp11-3")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libqt6sql6-psql, libqt6sql6-odbc, tdsodbc")
# O módulo PKCS#11 que reúne os dos tokens instalados (certificados A3).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "p11-kit-modules")
include(CPack)
