// Small HTTP servers on the loopback interface for the browser tests: one serves built pages, one
// stands in for the analytics service and keeps every request it gets, one for the map's tiles.
import { createReadStream, existsSync, statSync } from 'node:fs'
import { createServer, type IncomingMessage, type Server } from 'node:http'
import type { AddressInfo } from 'node:net'
import { extname, join, normalize } from 'node:path'
import { crc32, deflateSync, gunzipSync, inflateRawSync, inflateSync } from 'node:zlib'

const contentTypes: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.json': 'application/json',
}

function listen(server: Server): Promise<string> {
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve(`http://127.0.0.1:${(server.address() as AddressInfo).port}`)
    })
  })
}

// Serves a built front end as the shell does: a path that names no file gets the entry page.
export async function serveDirectory(root: string): Promise<{ url: string; close: () => void }> {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url ?? '/', 'http://x').pathname))
    let file = join(root, path)
    if (!file.startsWith(root) || !existsSync(file) || statSync(file).isDirectory()) {
      file = join(root, 'index.html')
    }
    response.writeHead(200, { 'content-type': contentTypes[extname(file)] ?? 'application/octet-stream' })
    createReadStream(file).pipe(response)
  })
  return { url: await listen(server), close: () => server.close() }
}

export interface ReceivedRequest {
  method: string
  path: string
  // The analytics events the request carried, decoded.
  events: Array<{ event: string; properties: Record<string, unknown> }>
}

function readBody(request: IncomingMessage): Promise<Buffer> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = []
    request.on('data', (chunk: Buffer) => chunks.push(chunk))
    request.on('end', () => resolve(Buffer.concat(chunks)))
    request.on('error', reject)
  })
}

// The library sends its events as JSON, gzip, raw deflate or base64 form data, as it sees fit.
function bodyText(body: Buffer): string {
  for (const decode of [gunzipSync, inflateSync, inflateRawSync]) {
    try {
      return decode(body).toString('utf8')
    } catch {
      // Not in this form.
    }
  }
  const text = body.toString('utf8')
  return text.startsWith('data=')
    ? Buffer.from(decodeURIComponent(text.slice(5)), 'base64').toString('utf8')
    : text
}

function decodeEvents(body: Buffer): ReceivedRequest['events'] {
  if (body.length === 0) return []
  const text = bodyText(body)
  try {
    const json: unknown = JSON.parse(text)
    const batch = (json as { batch?: unknown }).batch
    const list = Array.isArray(json) ? json : Array.isArray(batch) ? batch : [json]
    return list.filter((item) => typeof item === 'object' && item !== null && 'event' in item)
  } catch {
    return []
  }
}

// The analytics service's stand-in. GET /__received answers what it got; POST /__reset forgets.
export async function serveFakeAnalytics(): Promise<{ url: string; close: () => void }> {
  let received: ReceivedRequest[] = []
  const server = createServer(async (request, response) => {
    const url = new URL(request.url ?? '/', 'http://x')
    const cors = {
      'access-control-allow-origin': request.headers.origin ?? '*',
      'access-control-allow-credentials': 'true',
      'access-control-allow-headers': '*',
    }
    if (url.pathname === '/__received') {
      response.writeHead(200, { 'content-type': 'application/json' })
      response.end(JSON.stringify(received))
      return
    }
    if (url.pathname === '/__reset') {
      received = []
      response.writeHead(204)
      response.end()
      return
    }
    if (request.method === 'OPTIONS') {
      response.writeHead(204, cors)
      response.end()
      return
    }
    const body = await readBody(request)
    received.push({
      method: request.method ?? '',
      path: url.pathname,
      events: decodeEvents(body),
    })
    response.writeHead(200, { ...cors, 'content-type': 'application/json' })
    response.end('{"status":1}')
  })
  return { url: await listen(server), close: () => server.close() }
}

// A square PNG of one colour with a darker edge on the right and at the bottom, so that the tiles
// of a map show as a grid.
export function tilePng(size: number, [r, g, b]: readonly [number, number, number]): Buffer {
  const edge = [Math.round(r * 0.85), Math.round(g * 0.85), Math.round(b * 0.85)]
  const rows = Buffer.alloc((size * 3 + 1) * size)
  for (let y = 0; y < size; y++) {
    const row = y * (size * 3 + 1)
    for (let x = 0; x < size; x++) {
      const colour = x === size - 1 || y === size - 1 ? edge : [r, g, b]
      rows.set(colour, row + 1 + x * 3)
    }
  }
  const chunk = (type: string, data: Buffer) => {
    const length = Buffer.alloc(4)
    length.writeUInt32BE(data.length)
    const body = Buffer.concat([Buffer.from(type, 'ascii'), data])
    const crc = Buffer.alloc(4)
    crc.writeUInt32BE(crc32(body))
    return Buffer.concat([length, body, crc])
  }
  const header = Buffer.alloc(13)
  header.writeUInt32BE(size, 0)
  header.writeUInt32BE(size, 4)
  header.set([8, 2, 0, 0, 0], 8)
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(rows)),
    chunk('IEND', Buffer.alloc(0)),
  ])
}

// The map's two tile services: /terrain/{s}/{z}/{x}/{y}.png and /street/{z}/{x}/{y}.png, each
// answered at once with a small tile of its own colour. GET /__received answers the tile paths
// asked for so far; POST /__reset forgets them.
export async function serveTiles(): Promise<{ url: string; close: () => void }> {
  const terrain = tilePng(256, [214, 226, 200])
  const street = tilePng(256, [236, 234, 230])
  let received: string[] = []
  const server = createServer((request, response) => {
    const path = new URL(request.url ?? '/', 'http://x').pathname
    if (path === '/__received') {
      response.writeHead(200, { 'content-type': 'application/json' })
      response.end(JSON.stringify(received))
      return
    }
    if (path === '/__reset') {
      received = []
      response.writeHead(204)
      response.end()
      return
    }
    received.push(path)
    const tile = /^\/terrain\/[abc]\/\d+\/\d+\/\d+\.png$/.test(path)
      ? terrain
      : /^\/street\/\d+\/\d+\/\d+\.png$/.test(path)
        ? street
        : null
    if (!tile) {
      response.writeHead(404)
      response.end()
      return
    }
    response.writeHead(200, { 'content-type': 'image/png', 'access-control-allow-origin': '*' })
    response.end(tile)
  })
  return { url: await listen(server), close: () => server.close() }
}
