# Dados que os programas usam em tempo de execução: os pacotes oficiais de schemas e o
# catálogo de municípios.

file(GLOB MDFE_SCHEMAS_300 CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/schemas/v3.00/*.xsd)
file(GLOB MDFE_SCHEMAS_100 CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/schemas/v1.00/*.xsd)
set(MDFE_MUNICIPIOS ${PROJECT_SOURCE_DIR}/dados/municipios-ibge.tsv)

# A pasta "Schemas" ao lado do programa, como a acha a configuração padrão do motor: os
# dois pacotes juntos (os nomes dos arquivos trazem a versão) e cada versão na sua
# subpasta (ve300, ve100), a pasta padrão da configuração da aplicação.
function(mdfe_dados_ao_lado alvo)
  set(destino ${CMAKE_CURRENT_BINARY_DIR}/Schemas)
  set(marca ${CMAKE_CURRENT_BINARY_DIR}/Schemas.copiados)
  add_custom_command(OUTPUT ${marca}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${destino}/ve300 ${destino}/ve100
    COMMAND ${CMAKE_COMMAND} -E copy ${MDFE_SCHEMAS_300} ${MDFE_SCHEMAS_100} ${destino}
    COMMAND ${CMAKE_COMMAND} -E copy ${MDFE_SCHEMAS_300} ${destino}/ve300
    COMMAND ${CMAKE_COMMAND} -E copy ${MDFE_SCHEMAS_100} ${destino}/ve100
    COMMAND ${CMAKE_COMMAND} -E copy ${MDFE_MUNICIPIOS} ${CMAKE_CURRENT_BINARY_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${marca}
    DEPENDS ${MDFE_SCHEMAS_300} ${MDFE_SCHEMAS_100} ${MDFE_MUNICIPIOS}
    COMMENT "Schemas e municípios ao lado de ${alvo}" VERBATIM)
  add_custom_target(${alvo}_dados DEPENDS ${marca})
  add_dependencies(${alvo} ${alvo}_dados)
endfunction()

# Instalados, ficam em share/lumo-mdfe, que o motor procura a partir de bin/.
set(MDFE_DADOS_INSTALADOS ${CMAKE_INSTALL_DATADIR}/lumo-mdfe)
install(FILES ${MDFE_SCHEMAS_300} ${MDFE_SCHEMAS_100} DESTINATION ${MDFE_DADOS_INSTALADOS}/Schemas)
install(FILES ${MDFE_SCHEMAS_300} DESTINATION ${MDFE_DADOS_INSTALADOS}/Schemas/ve300)
install(FILES ${MDFE_SCHEMAS_100} DESTINATION ${MDFE_DADOS_INSTALADOS}/Schemas/ve100)
install(FILES ${MDFE_MUNICIPIOS} DESTINATION ${MDFE_DADOS_INSTALADOS})
