// Opens the reference ad server's dashboard in headless Chromium and checks it against a
// known set of reports: totals and rates, the filters, markup in a message shown as text,
// no request leaving 127.0.0.1, and the dashboard refused on another bind without a token.
// Usage: node dashboard.test.mjs SERVER_EXE CATALOGUE_FOLDER OUTPUT_FOLDER
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { chromium } from 'playwright-core';

const [serverExe, catalogue, outputFolder] = process.argv.slice(2);
const temp = mkdtempSync(join(tmpdir(), 'skx-dashboard-'));
const servers = [];

const MARKUP = '<script>window.__pwned = 1</script><b>no fill</b> & "quotes"';
// [app, source, type, action, id, message, times]
const KNOWN = [
  ['skitterax-android', 0, 0, 6, 'banner-zapbloom', '', 4],
  ['skitterax-android', 0, 0, 5, '', 'Code 3: No fill.', 1],
  ['skitterax-android', 0, 0, 1, 'banner-zapbloom', '', 3],
  ['skitterax-android', 0, 0, 4, 'banner-zapbloom', '', 1],
  ['skitterax-android', 0, 0, 3, 'banner-zapbloom', '', 1],
  ['skitterax-android', 1, 1, 6, '', '', 2],
  ['skitterax-android', 1, 1, 1, '', '', 2],
  ['skitterax-android', 1, 1, 3, '', '', 2],
  ['skitterax-android', 1, 1, 10, '', 'Paid: 250 USD', 1],
  ['skitterax-android', 1, 1, 10, '', 'Paid: 120 USD', 1],
  ['skitterax-android', -1, 1, 3, '', '', 1],
  ['skitterax-android', 1, 2, 6, '', '', 1],
  ['skitterax-android', 1, 2, 5, '', MARKUP, 2],
  ['skitterax-android', 1, 2, 1, '', '', 1],
  ['skitterax-android', 1, 2, 7, '', 'coins', 1],
  ['zapbloom-android', 0, 0, 6, 'banner-skitterax', '', 1],
  ['zapbloom-android', 0, 0, 1, 'banner-skitterax', '', 1],
];
const ACTIONS = ['', 'Shown', 'Hidden', 'Closed', 'Clicked', 'FailedToLoad', 'Loaded', 'RewardGiven',
  'RewardFailedToShow', 'LeavingApp', 'Paid', 'Impression', 'Opened'];
const CHROMIUM_FLAGS = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];

function executable(name) {
  return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
}

// Starts the server and resolves with its base address, from its first line.
function startServer(host, extra = []) {
  const db = join(temp, `reports-${servers.length}.sqlite`);
  const child = spawn(serverExe, ['--port', '0', '--host', host, '--catalog', catalogue, '--db', db, '--seed', '1', ...extra],
    { stdio: ['ignore', 'pipe', 'ignore'] });
  servers.push(child);
  return new Promise((resolve, reject) => {
    child.once('exit', (code) => reject(new Error(`server exited with ${code}`)));
    createInterface({ input: child.stdout }).once('line', (line) => resolve(line.replace('listening on ', '')));
  });
}

async function postReports(base) {
  for (const [app, source, type, action, id, message, times] of KNOWN) {
    for (let i = 0; i < times; i++) {
      const body = new URLSearchParams({ APP_ID: app, AD_SOURCE: source, AD_TYPE: type, AD_ACTION: action, AD_ID: id, AD_MESSAGE: message });
      const answer = await fetch(base + 'AppAds/Report.php', { method: 'POST', body });
      assert.equal(answer.status, 200, await answer.text());
    }
  }
}

function percent(part, whole) { return whole === 0 ? '–' : ((part / whole) * 100).toFixed(1) + ' %'; }

// What each totals row must show, counted here from the known reports.
function expectedRows(app) {
  const rows = new Map();
  const add = (key, action, times) => {
    if (!rows.has(key)) rows.set(key, { counts: new Array(13).fill(0), paid: 0 });
    rows.get(key).counts[action] += times;
  };
  for (const [reportApp, source, type, action, , message, times] of KNOWN) {
    if (app && reportApp !== app) continue;
    add(`${type}/${source}`, action, times);
    add('total', action, times);
    if (action === 10) rows.get(`${type}/${source}`).paid += Number(message.split(' ')[1]) * times;
  }
  for (const row of rows.values()) {
    const [loaded, failed, shown, clicked] = [row.counts[6], row.counts[5], row.counts[1], row.counts[4]];
    row.reports = row.counts.reduce((a, b) => a + b, 0);
    row.fill = percent(loaded, loaded + failed);
    row.showThrough = percent(shown, loaded);
    row.clickThrough = percent(clicked, shown);
  }
  return rows;
}

async function checkTotals(page, app) {
  for (const [key, want] of expectedRows(app)) {
    const selector = key === 'total' ? 'tr[data-total]' : `tr[data-type="${key.split('/')[0]}"][data-source="${key.split('/')[1]}"]`;
    const row = page.locator('#totals ' + selector);
    const cell = (attribute) => row.locator(`td[${attribute}]`).textContent();
    assert.equal(await cell('data-field="reports"'), String(want.reports), key);
    assert.equal(await cell('data-rate="fill"'), want.fill, key + ' fill');
    assert.equal(await cell('data-rate="showThrough"'), want.showThrough, key + ' show-through');
    assert.equal(await cell('data-rate="clickThrough"'), want.clickThrough, key + ' click-through');
    for (let action = 1; action <= 12; action++) {
      assert.equal(await cell(`data-action="${ACTIONS[action]}"`), String(want.counts[action]), `${key} ${ACTIONS[action]}`);
    }
    if (key !== 'total') assert.equal(await cell('data-field="paid"'), want.paid ? `${want.paid} USD` : '–', key + ' paid');
  }
  assert.equal(await page.locator('#totals tbody tr').count(), expectedRows(app).size);
}

async function waitForRows(page, description, test) {
  await page.waitForFunction(test, undefined, { timeout: 10000 }).catch(() => {
    throw new Error('the latest reports never showed ' + description);
  });
}

async function checkLoopbackDashboard(context) {
  const base = await startServer('127.0.0.1');
  await postReports(base);
  const requests = [];
  context.on('request', (request) => requests.push(request.url()));
  const page = await context.newPage();
  const answer = await page.goto(base + 'dashboard/');
  assert.equal(answer.status(), 200);
  assert.match(answer.headers()['content-security-policy'], /default-src 'none'; script-src 'self'/);
  await page.waitForSelector('body[data-loaded]');

  await checkTotals(page, '');
  const reports = KNOWN.reduce((sum, report) => sum + report[6], 0);
  assert.equal(await page.locator('#recent tbody tr').count(), reports);

  // A message with markup is shown as its characters; nothing in it ran or became an element.
  const markupCells = page.locator('#recent td[data-field="message"]', { hasText: '<script>' });
  assert.equal(await markupCells.count(), 2);
  assert.equal(await markupCells.first().textContent(), MARKUP);
  assert.equal(await markupCells.first().locator('*').count(), 0);
  assert.equal(await page.evaluate(() => window.__pwned), undefined);

  // The action filter narrows the table to the paid reports.
  await page.selectOption('#filter-action', 'Paid');
  await waitForRows(page, 'only the two paid reports', () => {
    const actions = [...document.querySelectorAll('#recent tbody td[data-field="action"]')].map((cell) => cell.textContent);
    return actions.length === 2 && actions.every((action) => action === 'Paid');
  });
  await page.selectOption('#filter-action', '');

  // The app chosen at the top narrows the totals and the table.
  await page.selectOption('#app', 'zapbloom-android');
  await waitForRows(page, 'only the app\'s two reports', () => document.querySelectorAll('#recent tbody tr').length === 2);
  await checkTotals(page, 'zapbloom-android');
  await page.selectOption('#app', '');
  await waitForRows(page, 'every report again', () => document.querySelectorAll('#recent tbody tr').length > 2);

  // The catalogue's pictures come from this server.
  await page.waitForFunction(() => [...document.querySelectorAll('#house-ads img')].every((img) => img.complete && img.naturalWidth > 0));
  assert.ok(await page.locator('#house-ads .card').count() > 0);
  mkdirSync(outputFolder, { recursive: true });
  await page.screenshot({ path: join(outputFolder, 'dashboard-browser-test.png'), fullPage: true });
  await page.close();

  assert.ok(requests.length >= 6, 'the page made its requests: ' + requests.join(' '));
  for (const url of requests) assert.equal(new URL(url).hostname, '127.0.0.1', 'request outside 127.0.0.1: ' + url);
  console.log(`loopback dashboard: ${requests.length} requests, all to 127.0.0.1`);
}

async function checkOtherBind(context) {
  // Another address of this machine stands for any address other machines could reach.
  const hidden = await startServer('127.0.0.2');
  const page = await context.newPage();
  assert.equal((await page.goto(hidden + 'dashboard/')).status(), 404);
  assert.equal((await page.goto(hidden + 'api/summary')).status(), 404);

  const tokenFile = join(temp, 'token');
  writeFileSync(tokenFile, 'browser-test-token-0123456789\n');
  const guarded = await startServer('127.0.0.2', ['--dashboard-token-file', tokenFile]);
  await page.goto(guarded + 'dashboard/');
  assert.equal(new URL(page.url()).pathname, '/dashboard/login');
  await page.fill('#token', 'a guess');
  await page.click('#sign-in');
  await page.waitForSelector('#login-failed');
  await page.fill('#token', 'browser-test-token-0123456789');
  await page.click('#sign-in');
  await page.waitForSelector('body[data-loaded]');
  assert.equal(new URL(page.url()).pathname, '/dashboard/');
  assert.ok(!page.url().includes('token'), 'the token never appears in the address');
  await page.close();
  console.log('other bind: hidden without a token, opened by the login form with one');
}

async function main() {
  const userData = join(temp, 'chromium-profile');
  const context = await chromium.launchPersistentContext(userData, {
    executablePath: executable('chromium'),
    headless: true,
    args: CHROMIUM_FLAGS,
    // As root Chromium's sandbox cannot start; Playwright then passes --no-sandbox itself.
    chromiumSandbox: process.getuid() !== 0,
  });
  try {
    await checkLoopbackDashboard(context);
    await checkOtherBind(context);
  } finally {
    await context.close();
  }
}

try {
  await main();
  console.log('dashboard browser test passed');
} catch (error) {
  console.error(error);
  process.exitCode = 1;
} finally {
  await Promise.all(servers.map((child) => new Promise((resolve) => {
    if (child.exitCode !== null) return resolve();
    child.once('exit', resolve);
    child.kill('SIGTERM');
  })));
  rmSync(temp, { recursive: true, force: true });
}
