// What the page's end-to-end tests run against: the built page served on 127.0.0.1, the
// headless host on a fresh home folder answering every command, and Debian's Chromium running
// the program's own bridge scripts, whose calls this server forwards to that host.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { createReadStream, mkdirSync, mkdtempSync, rmSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, extname, join, normalize, resolve, sep } from "node:path";
import { createInterface } from "node:readline";

function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set; run this suite through ctest`);
  return value;
}

export const settings = {
  host: required("ORNIFEN_HEADLESS_HOST"),
  // Built beside the headless host: the tool that writes out the host's page scripts.
  pageScripts: process.env.ORNIFEN_PAGE_SCRIPTS || join(dirname(required("ORNIFEN_HEADLESS_HOST")), "page-scripts"),
  pageDir: required("ORNIFEN_PAGE_DIR"),
  packagesDir: required("ORNIFEN_PAGE_PACKAGES"),
  outputDir: required("ORNIFEN_E2E_OUTPUT"),
  chromium: process.env.ORNIFEN_CHROMIUM || "/usr/bin/chromium",
};

const contentTypes = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".json": "application/json",
  ".svg": "image/svg+xml",
  ".woff2": "font/woff2",
  ".ttf": "font/ttf",
  ".png": "image/png",
};

function fileAt(root, urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath);
  } catch {
    return null;
  }
  const path = normalize(join(root, decoded));
  if (path !== root && !path.startsWith(root + sep)) return null;
  try {
    return statSync(path).isFile() ? path : null;
  } catch {
    return null;
  }
}

/** Where the stand-in for the web view's message handler posts each call the relay hands it. */
const bridgePath = "/__ornifen__/invoke";
/** Where a large reply body waits to be read once, as the program keeps it on its app scheme. */
const pickupPath = "/__ornifen__/reply/";

/** From this size on (bytes of the value's text) the program hands a reply over as its bytes. */
const largeReply = 1 << 20;

/**
 * Serves the built page; a path that names no file gets the page shell, as the program does.
 * The page's command calls come in as posts to `bridgePath`, holding the call's text exactly as
 * the program's relay hands it to the web view's message handler; the server passes each to
 * the host of `bridgeTo` and answers with what the program's handler would reply: the status
 * (`x-ornifen-status`, 200 or 400) and the reply's value, a text as the text itself, any other
 * value as JSON (`x-ornifen-body`: "text" or "json"). A value of 1 MiB or more waits instead at
 * an address of its own that the answer names (`x-ornifen-body-at`), to be read once, as the
 * program hands a large reply over. A list of thousands of notes travels as one plain response,
 * not through the browser driver.
 */
export async function servePage(pageDir) {
  const root = resolve(pageDir);
  const shell = join(root, "index.html");
  let host = null;
  const pickups = new Map();
  let lastPickup = 0;

  const answerCall = (text, listHeld, response) => {
    let call;
    try {
      call = JSON.parse(text);
    } catch {
      call = null;
    }
    if (!call || typeof call.cmd !== "string") {
      const body = Buffer.from("the command bridge received a malformed call", "utf8");
      response.writeHead(200, { "x-ornifen-status": "400", "x-ornifen-body": "text", "content-length": String(body.length) });
      response.end(body);
      return;
    }
    const { record, line: replyLine } = host.request(call.cmd, call.args ?? {}, listHeld);
    replyLine.then(
      (line) => {
        const reply = JSON.parse(line);
        const failed = "err" in reply;
        const value = failed ? reply.err : reply.ok;
        const isText = typeof value === "string";
        const body = Buffer.from(isText ? value : JSON.stringify(value), "utf8");
        const headers = {
          "x-ornifen-status": failed ? "400" : "200",
          "x-ornifen-body": isText ? "text" : "json",
          "x-ornifen-answered-at": String(performance.timeOrigin + record.repliedAt),
        };
        if ("list" in reply) headers["x-ornifen-list"] = String(reply.list);
        if ("records" in reply) headers["x-ornifen-records"] = String(reply.records);
        if ("listOf" in reply) headers["x-ornifen-list-of"] = String(reply.listOf);
        if (body.length >= largeReply) {
          const path = `${pickupPath}${++lastPickup}`;
          pickups.set(path, { body, contentType: isText ? "text/plain; charset=utf-8" : "application/json" });
          response.writeHead(200, { ...headers, "x-ornifen-body-at": path, "content-length": "0" });
          response.end();
          return;
        }
        response.writeHead(200, { ...headers, "content-type": isText ? "text/plain; charset=utf-8" : "application/json", "content-length": String(body.length) });
        response.end(body);
      },
      (error) => {
        response.writeHead(502, { "content-type": "text/plain; charset=utf-8" });
        response.end(String(error));
      },
    );
  };

  const server = createServer((request, response) => {
    const { pathname } = new URL(request.url, "http://127.0.0.1");
    if (request.method === "POST" && pathname === bridgePath) {
      const body = [];
      request.on("data", (chunk) => body.push(chunk));
      const held = request.headers["x-ornifen-list-held"];
      request.on("end", () => answerCall(Buffer.concat(body).toString("utf8"), held === undefined ? undefined : Number(held), response));
      return;
    }
    const pickup = pickups.get(pathname);
    if (pickup) {
      pickups.delete(pathname);
      response.writeHead(200, { "content-type": pickup.contentType, "content-length": String(pickup.body.length), "cache-control": "no-store" });
      response.end(pickup.body);
      return;
    }
    const path = fileAt(root, pathname) ?? shell;
    response.writeHead(200, { "content-type": contentTypes[extname(path)] ?? "application/octet-stream" });
    createReadStream(path).pipe(response);
  });
  server.keepAliveTimeout = 60_000;
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}`,
    /** Answers the page's calls from now on with this host. */
    bridgeTo: (answering) => {
      host = answering;
    },
    close: () =>
      new Promise((done) => {
        server.close(done);
        server.closeAllConnections();
      }),
  };
}

/** The headless host on a home folder of its own: one request a line in, one reply a line out. */
export class HeadlessHost {
  /** `home` names a home folder to keep (its database stays for a later host); by default a fresh one is made and removed. */
  constructor(path, { home } = {}) {
    this.keepHome = Boolean(home);
    this.home = home ?? mkdtempSync(join(tmpdir(), "ornifen-e2e-home-"));
    const env = { ...process.env, HOME: this.home };
    for (const name of ["XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"]) delete env[name];
    this.process = spawn(path, [], { env, stdio: ["pipe", "pipe", "pipe"] });
    this.nextId = 1;
    this.pending = new Map();
    /** Every command the page (or a test) sent, with its arguments and reply, in order. */
    this.calls = [];
    this.progress = [];
    this.stderr = [];
    createInterface({ input: this.process.stdout }).on("line", (line) => this.receive(line));
    createInterface({ input: this.process.stderr }).on("line", (line) => this.stderr.push(line));
    this.exited = new Promise((done) => this.process.on("exit", (code, signal) => done({ code, signal })));
    this.exited.then(({ code, signal }) => {
      for (const { reject } of this.pending.values()) reject(new Error(`headless host ended (${code ?? signal})`));
      this.pending.clear();
    });
  }

  /** The database file the host opened under its home folder. */
  get databasePath() {
    return join(this.home, ".local", "share", "com.ornifen.dev", "db.sqlite");
  }

  // A reply line is read only as far as its id: a list of thousands of notes is megabytes of
  // text, and the page parses it itself, as it does a reply of the program's own bridge. The
  // record parses it when a test looks at it.
  receive(line) {
    const head = /^\{"id":(\d+),(?:"list":\d+,"records":\d+,(?:"listOf":\d+,)?)?"(?:ok|err)":/.exec(line);
    const id = head ? Number(head[1]) : null;
    if (id === null || !this.pending.has(id)) {
      this.progress.push(line);
      return;
    }
    const { resolve: answer, record } = this.pending.get(id);
    this.pending.delete(id);
    record.repliedAt = performance.now();
    let parsed;
    Object.defineProperty(record, "reply", {
      enumerable: true,
      get() {
        if (!parsed) {
          const reply = JSON.parse(line);
          parsed = "err" in reply ? { err: reply.err } : { ok: reply.ok };
        }
        return parsed;
      },
    });
    answer(line);
  }

  /** Sends one command: its record in `calls`, and its reply line as the host wrote it. */
  request(cmd, args = {}, listHeld = undefined) {
    const id = this.nextId++;
    const record = { cmd, args, sentAt: performance.now() };
    this.calls.push(record);
    const line = new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, record });
      this.process.stdin.write(`${JSON.stringify({ id, cmd, args, listHeld })}\n`);
    });
    return { record, line };
  }

  /** Sends one command; resolves with its reply line as the host wrote it. */
  sendForLine(cmd, args = {}) {
    return this.request(cmd, args).line;
  }

  /** Sends one command; resolves with {ok: value} or {err: value}. */
  async send(cmd, args = {}) {
    const line = await this.sendForLine(cmd, args);
    const reply = JSON.parse(line);
    return "err" in reply ? { err: reply.err } : { ok: reply.ok };
  }

  /** Sends one command and gives its success value, or throws its error value. */
  async call(cmd, args = {}) {
    const reply = await this.send(cmd, args);
    if ("err" in reply) throw new Error(`${cmd} failed: ${JSON.stringify(reply.err)}`);
    return reply.ok;
  }

  callsOf(cmd) {
    return this.calls.filter((call) => call.cmd === cmd);
  }

  /** The most calls of `cmd` (among `calls`) that were ever in flight at one moment. */
  static mostInFlight(calls) {
    const edges = calls.flatMap((call) => [
      [call.sentAt, 1],
      [call.repliedAt ?? Infinity, -1],
    ]);
    edges.sort((a, b) => a[0] - b[0] || a[1] - b[1]);
    let now = 0;
    let most = 0;
    for (const [, step] of edges) most = Math.max(most, (now += step));
    return most;
  }

  async close() {
    this.process.stdin.end();
    const timer = setTimeout(() => this.process.kill("SIGKILL"), 5000);
    const status = await this.exited;
    clearTimeout(timer);
    if (!this.keepHome) rmSync(this.home, { recursive: true, force: true });
    return status;
  }
}

const chromiumArgs = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

/** The scripts the program's host places in every page: its command bridge and the bridge's relay. */
export function programPageScripts() {
  return JSON.parse(execFileSync(settings.pageScripts, { encoding: "utf8" }));
}

// Runs in every page before the page's own scripts, as the program's host places its scripts:
// a stand-in for the web view's message handler of the bridge's channel, then the program's
// own relay and bridge. In the window the relay has a script world of its own; Chromium
// offers none to a test, so here it runs beside the page. The stand-in answers as the
// program's handler does: {status, contentType, body}, or {status, contentType, bodyAt,
// bodyIs} for a large body, which the relay then fetches and hands to the bridge as its bytes;
// a list asked for as one ({call, listHeld}) also with the host's list, records and listOf.
// The time from the host's answer until the reply reaches the page's bridge is kept for the
// benchmark (the bridge's decoding of a large body comes after it).
function installProgramBridge({ bridge, relay, channel, path }) {
  const deliveries = [];
  Object.defineProperty(window, "__ornifenDeliveries", { value: deliveries });
  const answered = new Map();
  let calling = null;
  // Listeners run in the order they were added: these see each message before the relay and the bridge do.
  window.addEventListener("message", (event) => {
    const data = event.data;
    if (event.source !== window || !data || typeof data !== "object") return;
    if (data.kind === "ornifen:call") calling = { id: data.id, cmd: JSON.parse(data.text).cmd };
    if (data.kind === "ornifen:reply" && answered.has(data.id)) {
      const { cmd, answeredAt } = answered.get(data.id);
      answered.delete(data.id);
      deliveries.push({ cmd, ms: performance.timeOrigin + performance.now() - answeredAt });
    }
  });
  // A call asking for its reply as a list ({call, listHeld}) names the list held in a header.
  const postMessage = async (sent) => {
    const call = calling;
    calling = null;
    const asList = typeof sent?.call === "string" && typeof sent.listHeld === "number" && !("frame" in sent);
    if (typeof sent !== "string" && !asList) throw new Error("a call from another frame is refused");
    const headers = asList ? { "x-ornifen-list-held": String(sent.listHeld) } : {};
    const response = await fetch(path, { method: "POST", body: asList ? sent.call : sent, headers, cache: "no-store" });
    const status = Number(response.headers.get("x-ornifen-status"));
    const bodyIs = response.headers.get("x-ornifen-body");
    if (!status || !bodyIs) throw new Error(await response.text());
    const answeredAt = Number(response.headers.get("x-ornifen-answered-at"));
    if (call && answeredAt) answered.set(call.id, { cmd: call.cmd, answeredAt });
    const envelope = { status, contentType: "application/json" };
    for (const [field, header] of [["list", "x-ornifen-list"], ["records", "x-ornifen-records"], ["listOf", "x-ornifen-list-of"]]) {
      if (response.headers.has(header)) envelope[field] = Number(response.headers.get(header));
    }
    const bodyAt = response.headers.get("x-ornifen-body-at");
    if (bodyAt) return { ...envelope, bodyAt: new URL(bodyAt, location.href).href, bodyIs };
    return { ...envelope, body: bodyIs === "json" ? await response.json() : await response.text() };
  };
  window.webkit = { messageHandlers: { [channel]: { postMessage } } };
  (0, eval)(relay);
  (0, eval)(bridge);
}

/**
 * Debian's Chromium on a fresh profile, with the program's `window.__ornifen__` in every page:
 * its relay hands each call to the page's server (`servePage`), which forwards it to the host,
 * and the call settles as the host's reply says.
 */
export async function launchBrowser({ viewport = { width: 1300, height: 800 } } = {}) {
  const require = createRequire(join(settings.packagesDir, "package.json"));
  const { chromium } = require("playwright-core");
  const profile = mkdtempSync(join(tmpdir(), "ornifen-e2e-profile-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: settings.chromium,
    headless: true,
    args: chromiumArgs,
    viewport,
  });
  await context.addInitScript(installProgramBridge, { ...programPageScripts(), path: bridgePath });
  return {
    context,
    close: async () => {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

/**
 * What one test file runs against: the headless host on a fresh home folder, the page's server
 * bridged to it, and the browser (given `launchBrowser`'s options). Where a part cannot be
 * started, the parts already started are stopped again.
 */
export async function startSuite(browserOptions) {
  const host = new HeadlessHost(settings.host);
  let server;
  try {
    server = await servePage(settings.pageDir);
    server.bridgeTo(host);
    return { host, server, browser: await launchBrowser(browserOptions) };
  } catch (error) {
    await server?.close();
    await host.close();
    throw error;
  }
}

/** Stops what `startSuite` started; the host must have ended cleanly. */
export async function stopSuite({ host, server, browser }) {
  if (!host) return;
  await browser?.close();
  await server?.close();
  const status = await host.close();
  assert.deepEqual(status, { code: 0, signal: null }, `headless host: ${host.stderr.join("\n")}`);
}

/** A note as `note_insert` takes it, dated now; `fields` stand in place of the defaults. */
export const noteToInsert = (title, text, fields = {}) => ({
  id: 0,
  title,
  text,
  date: new Date().toISOString(),
  favorite: false,
  labels: "",
  language: "markdown",
  updated_at: "",
  created_at: "",
  ...fields,
});

/** The entry of the note or study session titled `title` in the page's list. */
export const entryOf = (page, title) => page.locator("button", { has: page.locator(".font-semibold", { hasText: title }) });

/** Console lines of a page, with a way to wait for one. */
export function watchConsole(page) {
  const lines = [];
  const waiters = [];
  page.on("console", (message) => {
    const line = { type: message.type(), text: message.text(), message };
    lines.push(line);
    for (const waiter of [...waiters]) {
      if (waiter.test(line)) {
        waiters.splice(waiters.indexOf(waiter), 1);
        waiter.resolve(line);
      }
    }
  });
  page.on("pageerror", (error) => lines.push({ type: "pageerror", text: String(error) }));
  return {
    lines,
    /** How many lines were written so far; pass it as `from` to wait only for later ones. */
    mark: () => lines.length,
    /** Resolves with the first line from position `from` on (written or still to come) that passes the test. */
    waitFor(test, { from = 0, timeout = 20000 } = {}) {
      const seen = lines.slice(from).find(test);
      if (seen) return Promise.resolve(seen);
      return new Promise((resolve, reject) => {
        const waiter = { test, resolve };
        waiters.push(waiter);
        setTimeout(() => {
          const at = waiters.indexOf(waiter);
          if (at === -1) return;
          waiters.splice(at, 1);
          reject(new Error(`no console line matched within ${timeout} ms; lines: ${lines.map((l) => l.text).join(" | ")}`));
        }, timeout);
      });
    },
  };
}

export function outputPath(name) {
  mkdirSync(settings.outputDir, { recursive: true });
  return join(settings.outputDir, name);
}
