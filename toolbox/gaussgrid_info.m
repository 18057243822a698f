function info = gaussgrid_info()
%GAUSSGRID_INFO  What is loaded and what it runs on, for bug reports.
%
%   gaussgrid_info             prints it
%   info = gaussgrid_info()    returns it as a struct
%
%   Asks each of the five modules (called with the one argument '-info')
%   what it is, and adds what the host says.  Paste the printed text into
%   a bug report.  The struct has the fields
%
%     version, commit   the release and the commit the modules were built
%                       from ('unknown' outside a git checkout)
%     host              the host and its version, e.g. 'Octave 7.3.0'
%     cpu, cpu_paths    the CPU's model and the vector paths it supports
%     threads           'built in, N available'; 'no OpenMP, 1 available'
%                       (threads asked for, the compiler had no OpenMP);
%                       or 'not built in' (a build without threads)
%     compiler, host_road, host_sort, host_shift
%                       the compiler, and the transforms' host road (parts:
%                       the host's sort, fftshift and FFT; fft: the host's
%                       FFT alone) with whether it asks the host to sort
%                       and to shift ('yes' or 'no')
%     complex_values    how the transforms take and give complex values:
%                       'interleaved' (as Octave holds them) or 'separate
%                       planes' (the same bits either way)
%     settings          what changes behaviour: OMP_NUM_THREADS and
%                       GAUSSGRID_SIMD ('' when unset) and the host FFT's
%                       thread count
%     kernel_family, vector_path, vector_path_reason, file
%                       structs with one field per module: its kernel
%                       family (spread, interp or dense), the vector path
%                       the family runs on (scalar, sse2, avx2, avx512 or
%                       neon; chosen per family for the kind of CPU, or
%                       forced with GAUSSGRID_SIMD), why, and the file the
%                       module was loaded from
%
%   A module that does not answer shows 'missing'.
%
%   Example
%     info = gaussgrid_info();
%     info.vector_path.nufft2_forward     % e.g. 'avx2'
%
%   See also nufft2_adjoint, nufft2_forward.
  modules = {'nufft2_adjoint', 'nufft2_forward', 'paired_products', 'legendre_table', ...
             'truncated_product'};
  shared = {'version', 'commit', 'cpu', 'cpu_vector_paths', 'vector_paths', 'threads', ...
            'compiler', 'host_road', 'host_sort', 'host_shift', 'complex_values'};
  info = struct();
  for k = 1:numel(shared)
    info.(shared{k}) = 'missing';
  end
  info.host = host_text();
  info.settings = struct('OMP_NUM_THREADS', getenv('OMP_NUM_THREADS'), ...
                         'GAUSSGRID_SIMD', getenv('GAUSSGRID_SIMD'), ...
                         'host_fft_threads', host_fft_threads());
  info.kernel_family = struct();
  info.vector_path = struct();
  info.vector_path_reason = struct();
  info.file = struct();
  for n = numel(modules):-1:1
    m = modules{n};
    fields = struct('kernel_family', 'missing', 'vector_path', 'missing', ...
                    'vector_path_reason', 'missing');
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
    info.kernel_family.(m) = fields.kernel_family;
    info.vector_path.(m) = fields.vector_path;
    info.vector_path_reason.(m) = fields.vector_path_reason;
    file = which(m);
    if isempty(file)
      file = 'missing';
    end
    info.file.(m) = file;
    for k = 1:numel(shared)
      if isfield(fields, shared{k}) && strcmp(info.(shared{k}), 'missing')
        info.(shared{k}) = fields.(shared{k});
      end
    end
  end
  info.cpu_paths = info.cpu_vector_paths;
  info = rmfield(info, 'cpu_vector_paths');
  info.kernel_family = orderfields(info.kernel_family, modules);
  info.vector_path = orderfields(info.vector_path, modules);
  info.vector_path_reason = orderfields(info.vector_path_reason, modules);
  info.file = orderfields(info.file, modules);
  if nargout == 0
    fprintf('gaussgrid %s, commit %s, on %s\n', info.version, info.commit, info.host);
    fprintf('  cpu: %s (vector paths: %s)\n', info.cpu, info.cpu_paths);
    fprintf('  threads: %s; host road: %s (host sort: %s, host shift: %s); compiler: %s\n', ...
            info.threads, info.host_road, info.host_sort, info.host_shift, info.compiler);
    fprintf('  complex values of the transforms: %s\n', info.complex_values);
    fprintf('  OMP_NUM_THREADS=%s GAUSSGRID_SIMD=%s; host FFT threads: %s\n', ...
            info.settings.OMP_NUM_THREADS, info.settings.GAUSSGRID_SIMD, ...
            info.settings.host_fft_threads);
    for n = 1:numel(modules)
      m = modules{n};
      fprintf('  %-18s %s family on %s, %s\n  %-18s %s\n', m, info.kernel_family.(m), ...
              info.vector_path.(m), info.vector_path_reason.(m), '', info.file.(m));
    end
    clear info;
  end
end

function text = host_text()
  if exist('OCTAVE_VERSION', 'builtin')
    text = ['Octave ', OCTAVE_VERSION()];
  else
    text = ['MATLAB ', version()];
  end
  text = sprintf('%s, %s', text, computer());
end

function text = host_fft_threads()
  text = 'unknown';
  try
    if exist('OCTAVE_VERSION', 'builtin')
      text = sprintf('%d', fftw('threads'));
    else
      text = sprintf('%d', maxNumCompThreads());
    end
  catch
  end
end

%!test
%! info = gaussgrid_info ();
%! assert (ischar (info.version) && ! strcmp (info.version, 'missing'));
%! assert (! isempty (regexp (info.commit, '^([0-9a-f]+|unknown)$', 'once')));
%! units = strsplit (info.vector_paths, ', ');
%! assert (any (strcmp (info.vector_path.nufft2_forward, units)));
%! assert (all (ismember (strsplit (info.cpu_paths, ', '), units)));
%! assert (isfield (info.vector_path, 'truncated_product'));
%! assert (! strcmp (info.vector_path_reason.paired_products, 'missing'));
%! assert (strcmp (info.kernel_family.nufft2_adjoint, 'spread'));
%! assert (any (strcmp (info.host_road, {'parts', 'fft'})));
%! assert (exist (info.file.legendre_table, 'file') != 0);
%! assert (strncmp (info.host, 'Octave ', 7));
