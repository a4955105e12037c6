// Small HTTP servers on the loopback interface for the browser tests: one serves built pages, the
// other stands in for the analytics service and keeps every request it gets.
import { createReadStream, existsSync, statSync } from 'node:fs'
import { createServer, type IncomingMessage, type Server } from 'node:http'
import type { AddressInfo } from 'node:net'
import { extname, join, normalize } from 'node:path'
import { gunzipSync, inflateRawSync, inflateSync } from 'node:zlib'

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
