DROP TABLE IF EXISTS note;
CREATE TABLE IF NOT EXISTS note (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    title TEXT NOT NULL,
    text TEXT NOT NULL,
    date TEXT NOT NULL,
    favorite BOOLEAN NOT NULL DEFAULT FALSE,
    labels TEXT DEFAULT '',
    language TEXT NOT NULL,
    updated_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
    created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP
);

INSERT INTO note (title, text, date, favorite, labels, language, updated_at, created_at) VALUES ('TODO', '# TODO \\n Remember to buy milk', '2023-10-20T15:00:00', 1, '', 'markdown', '2024-08-29 13:51:26', '2024-08-29 13:51:26');
INSERT INTO note (title, text, date, favorite, labels, language, updated_at, created_at) VALUES ('New Note @ Aug 29, 2024, 10:51:40 AM', '#Sample Markdown Note with Cards

Card definition below

```toml
[[card]]
title = "What is a flash card?"
hint = "A card with two sides"
description = "A flash card holds a question on its front and the answer on its back."
example = "The front asks for the capital of France and the back says Paris."
[[card]]
title = "Why does spaced repetition work?"
hint = "Think of the forgetting curve"
description = "Reviewing a card just before it would be forgotten makes the memory last longer."
example = "A card answered well comes back after days instead of minutes."
```

You can declare more card blocks
', '2024-08-29T13:51:40.931Z', 0, '', 'markdown', '2024-08-29T13:51:40.931Z', '2024-08-29T13:51:40.931Z');
