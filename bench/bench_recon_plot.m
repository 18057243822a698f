function bench_recon_plot(files, png)
%BENCH_RECON_PLOT  Plots CG's relative residual against wall time.
%
%   bench_recon_plot(files, png)
%
%   Reads the residual histories that bench_recon wrote (one file per
%   thread count) and draws, for the largest K, the relative residual
%   against wall time on log axes for 1 coil (left) and 8 coils (right),
%   the n-th residual at the time of n applications of A.normal within
%   pcg, the Toeplitz form's (blue) after the cost of its kernel, the
%   gridding form's (red) from zero; solid lines one thread, dashed lines
%   more.  Writes png.

  graphics_toolkit('gnuplot');
  figure('visible', 'off', 'position', [0 0 1000 420]);
  all = [];
  for f = 1:numel(files)
    data = load(files{f});
    all = [all, data.history];
  end
  largest = max([all.K]);
  for panel = 1:2
    coils = [1 8](panel);
    subplot(1, 2, panel);
    names = {};
    for j = 1:numel(all)
      h = all(j);
      if h.K ~= largest || h.coils ~= coils
        continue;
      end
      color = [0.85 0.2 0.1];
      if strcmp(h.form, 'toeplitz')
        color = [0.1 0.3 0.8];
      end
      style = '-';
      if h.threads > 1
        style = '--';
      end
      loglog(h.seconds, h.residual, style, 'color', color, 'linewidth', 1.5);
      hold on;
      names{end + 1} = sprintf('%s, %d thread(s)', h.form, h.threads);
    end
    set(gca, 'fontsize', 10);
    xlabel('wall time (s), kernel included');
    ylabel('relative residual');
    title(sprintf('%d coil(s), N = 256, K = %.0e radial', coils, largest));
    legend(names, 'location', 'southwest');
    grid on;
  end
  print(png, '-dpngcairo', '-r100');
end
