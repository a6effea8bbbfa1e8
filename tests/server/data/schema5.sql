-- A game server database of schema version 5, as the server wrote it before the prepaid
-- spend became a record of its own: two players each with a gold spend of 500 kept for the
-- skin report that follows it (a paid grant of skin 0), one of them with the segment track
-- past 1000. Times are 2026-12-27 11:59:00 UTC+8, a minute before the tests' noon.
BEGIN;
    CREATE TABLE accounts (
        uid INTEGER PRIMARY KEY AUTOINCREMENT,
        login_key TEXT NOT NULL UNIQUE,
        login_type INTEGER NOT NULL,
        created_ms INTEGER NOT NULL);
    INSERT INTO sqlite_sequence (name, seq) VALUES ('accounts', 10000000);
    CREATE TABLE sessions (
        session_id TEXT PRIMARY KEY,
        uid INTEGER NOT NULL UNIQUE REFERENCES accounts(uid));
    CREATE TABLE players (
        uid INTEGER PRIMARY KEY REFERENCES accounts(uid),
        name TEXT NOT NULL DEFAULT '',
        icon_url TEXT NOT NULL DEFAULT '',
        skin_id INTEGER NOT NULL DEFAULT 20001,
        province_id INTEGER NOT NULL DEFAULT 0,
        next_province_id INTEGER NOT NULL DEFAULT -1,
        province_change_day INTEGER NOT NULL DEFAULT 0,
        gold INTEGER NOT NULL DEFAULT 0,
        diamond INTEGER NOT NULL DEFAULT 0,
        created_ms INTEGER NOT NULL,
        pvp_score INTEGER NOT NULL DEFAULT 0,
        pvp_play INTEGER NOT NULL DEFAULT 0,
        pvp_win INTEGER NOT NULL DEFAULT 0,
        pvp_speed REAL NOT NULL DEFAULT 0,
        ut_max_score INTEGER NOT NULL DEFAULT 0,
        ut_in_rank_count INTEGER NOT NULL DEFAULT 0);
    CREATE TABLE daily_counts (
        uid INTEGER NOT NULL,
        day INTEGER NOT NULL,
        play_type INTEGER NOT NULL,
        plays INTEGER NOT NULL DEFAULT 0,
        passes INTEGER NOT NULL DEFAULT 0,
        PRIMARY KEY (uid, day, play_type));
    CREATE INDEX daily_counts_by_day ON daily_counts (day, play_type);
    CREATE TABLE total_passes (
        uid INTEGER NOT NULL,
        play_type INTEGER NOT NULL,
        passes INTEGER NOT NULL DEFAULT 0,
        PRIMARY KEY (uid, play_type));
    CREATE TABLE kv (
        uid INTEGER NOT NULL,
        key TEXT NOT NULL,
        value TEXT NOT NULL,
        PRIMARY KEY (uid, key)) WITHOUT ROWID;
    CREATE TABLE battles (
        battle_id TEXT PRIMARY KEY,
        uid INTEGER NOT NULL,
        play_type INTEGER NOT NULL,
        started_ms INTEGER NOT NULL,
        finished INTEGER NOT NULL DEFAULT 0);
    CREATE TABLE skins (
        uid INTEGER NOT NULL,
        skin_id INTEGER NOT NULL,
        get_way INTEGER NOT NULL,
        got_ms INTEGER NOT NULL,
        PRIMARY KEY (uid, skin_id));
    CREATE TABLE cdk_codes (
        code TEXT PRIMARY KEY,
        award TEXT NOT NULL);
    INSERT INTO cdk_codes (code, award) VALUES ('PAIRTABLE', '10001=100'), ('WELCOME2026', '10001=200');
    CREATE TABLE cdk_used (
        uid INTEGER NOT NULL,
        code TEXT NOT NULL,
        used_ms INTEGER NOT NULL,
        PRIMARY KEY (uid, code));
    CREATE TABLE deliveries (
        id TEXT PRIMARY KEY,
        uid INTEGER NOT NULL,
        goods_json TEXT NOT NULL,
        gift_count INTEGER NOT NULL,
        received INTEGER NOT NULL DEFAULT 0);
    CREATE TABLE topic_joins (
        uid INTEGER NOT NULL,
        day INTEGER NOT NULL,
        team INTEGER NOT NULL,
        PRIMARY KEY (uid, day));
    
    CREATE INDEX battles_by_uid ON battles (uid, finished);
    
    CREATE TABLE topic_dishes (
        uid INTEGER NOT NULL,
        day INTEGER NOT NULL,
        skin_id INTEGER NOT NULL,
        passes INTEGER NOT NULL,
        PRIMARY KEY (uid, day, skin_id));
    
    CREATE TABLE skin_grants (
        uid INTEGER NOT NULL,
        skin_id INTEGER NOT NULL,
        kind INTEGER NOT NULL,
        amount INTEGER NOT NULL DEFAULT 0,
        made_ms INTEGER NOT NULL,
        PRIMARY KEY (uid, skin_id, kind));
    CREATE TABLE daily_totals (
        uid INTEGER NOT NULL,
        day INTEGER NOT NULL,
        kind INTEGER NOT NULL,
        amount INTEGER NOT NULL DEFAULT 0,
        PRIMARY KEY (uid, day, kind));
    
    CREATE TABLE publisher_keys (
        open_id TEXT PRIMARY KEY,
        public_key TEXT NOT NULL,
        last_request_ms INTEGER NOT NULL);
    ALTER TABLE accounts ADD COLUMN newest_token_ms INTEGER NOT NULL DEFAULT 0;
    
INSERT INTO accounts (uid, login_key, login_type, created_ms) VALUES
    (10000001, '1:old-spender', 1, 1798343940000), (10000002, '1:old-buyer', 1, 1798343940000),
    (10000003, '2:old-mini', 2, 1798343940000), (10000004, '0:old:name', 0, 1798343940000);
INSERT INTO sessions (session_id, uid) VALUES ('old-spender-session', 10000001), ('old-buyer-session', 10000002);
INSERT INTO players (uid, gold, created_ms, pvp_score) VALUES
    (10000001, 1000, 1798343940000, 40), (10000002, 1000, 1798343940000, 40),
    (10000003, 0, 1798343940000, 0), (10000004, 0, 1798343940000, 0);
INSERT INTO kv (uid, key, value) VALUES (10000002, 'segmentUIMaxScore', '1000');
INSERT INTO skin_grants (uid, skin_id, kind, amount, made_ms) VALUES
    (10000001, 0, 1, 500, 1798343940000), (10000002, 0, 1, 500, 1798343940000);
PRAGMA user_version=5;
COMMIT;
