function info = gaussgrid_info()
%GAUSSGRID_INFO  What is loaded: version, vector paths, threads, compiler.
%
%   gaussgrid_info             prints it
%   info = gaussgrid_info()    returns it as a struct
%
%   For bug reports.  Asks each of the five modules (called with the one
%   argument '-info') for its version, the vector path its kernel family
%   runs on (scalar, sse2, avx2, avx512 or neon: chosen for each family
%   from the CPU, or forced with the environment variable GAUSSGRID_SIMD),
%   whether threads
%   were built in and how many a call may use, the compiler that built it,
%   and for the transforms the host road (parts: the host's sort, fftshift
%   and FFT; fft: the host's FFT alone).  The struct has the fields
%   version, threads, compiler and host_road (those of nufft2_adjoint) and
%   vector_path, a struct with one field per module; a module that does
%   not answer shows 'missing'.
%
%   Example
%     info = gaussgrid_info();
%     info.vector_path.nufft2_forward     % 'avx2' on most current x86-64
%
%   See also nufft2_adjoint, nufft2_forward.
  modules = {'nufft2_adjoint', 'nufft2_forward', 'paired_products', 'legendre_table', ...
             'truncated_product'};
  info = struct('version', 'missing', 'threads', 'missing', 'compiler', 'missing', ...
                'host_road', 'missing', 'vector_path', struct());
  for n = numel(modules):-1:1
    m = modules{n};
    fields = struct('version', 'missing', 'vector_path', 'missing', 'threads', 'missing', ...
                    'compiler', 'missing', 'host_road', 'missing');
    try
      text = feval(m, '-info');
      for line = strsplit(text, char(10))
        kv = regexp(line{1}, '^([^:]+): (.*)$', 'tokens', 'once');
        if numel(kv) == 2
          fields.(strrep(kv{1}, ' ', '_')) = kv{2};
        end
      end
    catch
    end
    info.vector_path.(m) = fields.vector_path;
    if n == 1
      info.version = fields.version;  info.threads = fields.threads;
      info.compiler = fields.compiler;  info.host_road = fields.host_road;
    end
  end
  info.vector_path = orderfields(info.vector_path, modules);
  if nargout == 0
    fprintf('gaussgrid %s; threads: %s; host road: %s; compiler: %s\n', info.version, ...
            info.threads, info.host_road, info.compiler);
    for n = 1:numel(modules)
      fprintf('  %-18s vector path %s\n', modules{n}, info.vector_path.(modules{n}));
    end
    clear info;
  end
end

%!test
%! info = gaussgrid_info ();
%! assert (ischar (info.version) && ! strcmp (info.version, 'missing'));
%! assert (any (strcmp (info.vector_path.nufft2_forward, {'scalar', 'sse2', 'avx2', 'avx512', 'neon'})));
%! assert (isfield (info.vector_path, 'truncated_product'));
%! assert (any (strcmp (info.host_road, {'parts', 'fft'})));
