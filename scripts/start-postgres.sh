#!/usr/bin/env bash
# Starts the local PostgreSQL cluster (Debian's postgresql package) and makes sure the
# test role and database exist. Prints the connection line the store tests read from
# MDFE_TESTE_PG.
set -euo pipefail
read -r versao cluster _ < <(pg_lsclusters --no-header | head -1)
pg_ctlcluster "$versao" "$cluster" start >/dev/null 2>&1 || true
for _ in $(seq 1 30); do pg_isready -q -h 127.0.0.1 && break; sleep 1; done
psql_admin() { su postgres -c "psql -v ON_ERROR_STOP=1 -qtAc \"$1\""; }
[ "$(psql_admin "SELECT 1 FROM pg_roles WHERE rolname='mdfe'")" = 1 ] ||
  psql_admin "CREATE ROLE mdfe LOGIN PASSWORD 'mdfe'"
[ "$(psql_admin "SELECT 1 FROM pg_database WHERE datname='mdfe'")" = 1 ] ||
  psql_admin "CREATE DATABASE mdfe OWNER mdfe ENCODING 'UTF8' TEMPLATE template0"
echo "Provider=LumoPostgreSQL;Data Source=127.0.0.1:5432;Initial Catalog=mdfe;User ID=mdfe;Password=mdfe"
